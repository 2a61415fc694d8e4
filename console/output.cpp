/*
 * Converts text to the host's encoding and passes it through WriteRaw, which checks for a break
 * and readies the status area before appending.
 */
#include "console/output.h"

#include <string>

#include "console/output_stream.h"
#include "console/output_stream_host.h"
#include "console/status_row.h"
#include "fs/codepage.h"
#include "fs/platform.h"

namespace zelt {

void WriteRaw(std::string_view hostBytes) {
  CheckBreak();
  BeforeScrollingText();
  AppendOutput(hostBytes);
}

void WriteText(std::string_view cp852) { WriteRaw(HostText(cp852)); }

void WriteName(std::string_view cp852) {
  std::string shown(cp852);
  for (char& c : shown) {
    // Unsigned, because where char is signed the letters from 80h up would be negative and turn
    // into '?'.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) c = '?';
    if (c == '\\') c = kShownSeparator;
  }
  WriteRaw(HostText(shown));
}

void WriteHostName(std::string_view hostBytes) { WriteRaw(PrintableUtf8(hostBytes)); }

void WriteLine(std::string_view cp852) {
  WriteText(cp852);
  AppendLineEnd();
}

}  // namespace zelt
