#include "console/output.h"

#include <string>

#include "console/output_host.h"
#include "console/status_row.h"
#include "fs/codepage.h"
#include "fs/platform.h"

namespace zelt {
namespace {

std::string pending;
bool outputDead = false;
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

bool lineOpen = false;  // text stands on the current line

void Append(std::string_view hostBytes) {
  if (outputDead) return;
  if (!hostBytes.empty()) lineOpen = hostBytes.back() != '\n';
  pending += hostBytes;
  if (pending.size() >= 16 * 1024) Send();
}

}  // namespace

void WriteRaw(std::string_view hostBytes) {
  CheckBreak();
  BeforeScrollingText();
  Append(hostBytes);
}

void WriteControl(std::string_view hostBytes) {
  const bool open = lineOpen;  // control bytes put no text on the line
  Append(hostBytes);
  lineOpen = open;
  FlushOutput();
}

void WriteText(std::string_view cp852) { WriteRaw(HostText(cp852)); }

void WriteName(std::string_view cp852) {
  std::string shown(cp852);
  for (char& c : shown) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) c = '?';
    if (c == '\\') c = kShownSeparator;
  }
  WriteRaw(HostText(shown));
}

void WriteHostName(std::string_view hostBytes) { WriteRaw(PrintableUtf8(hostBytes)); }

void WriteLine(std::string_view cp852) {
  WriteText(cp852);
  Append("\n");
  if (Terminal()) Send();
}

void FlushOutput() {
  if (!outputDead && !pending.empty()) Send();
}

bool LineOpen() { return lineOpen; }

bool OutputIsTerminal() { return Terminal(); }

bool OutputTakesScreenControl() { return TerminalState() == 2; }

bool InputIsTerminal() { return HostInputIsTerminal(); }

}  // namespace zelt
