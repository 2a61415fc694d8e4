#include "console/output_stream.h"

#include <string>

#include "console/output_stream_host.h"
#include "fs/platform.h"

namespace zelt {
namespace {

// Bytes that wait before they are sent; few where they share a data segment of 64 KiB with the
// block buffer.
constexpr std::size_t kSendAt = kOneBlockBuffer ? 256 : std::size_t{16} * 1024;

std::string pending;
bool outputDead = false;
bool lineOpen = false;   // text stands on the current line
int terminalState = -1;  // unknown until first asked: 0 none, 1 plain text only, 2 drawable

int TerminalState() {
  if (terminalState < 0)
    terminalState = !HostOutputIsTerminal() ? 0 : HostTerminalTakesControl() ? 2 : 1;
  return terminalState;
}

bool Terminal() { return TerminalState() != 0; }

void Send() {
  if (!outputDead && !HostWriteOutput(pending)) {
    outputDead = true;  // nothing more can be shown; end the program cleanly
    pending.clear();
    ExitWhenAllowed(kExitOutputClosed);
    return;
  }
  pending.clear();
}

}  // namespace

void AppendOutput(std::string_view hostBytes) {
  if (outputDead) return;
  if (!hostBytes.empty()) lineOpen = hostBytes.back() != '\n';
  pending += hostBytes;
  if (pending.size() >= kSendAt) Send();
}

void AppendLineEnd() {
  AppendOutput("\n");
  if (Terminal()) Send();
}

void WriteControl(std::string_view hostBytes) {
  const bool open = lineOpen;  // control bytes put no text on the line
  AppendOutput(hostBytes);
  lineOpen = open;
  FlushOutput();
}

void FlushOutput() {
  if (!outputDead && !pending.empty()) Send();
}

bool LineOpen() { return lineOpen; }

bool OutputIsTerminal() { return Terminal(); }

bool OutputTakesScreenControl() { return TerminalState() == 2; }

bool InputIsTerminal() { return HostInputIsTerminal(); }

}  // namespace zelt
