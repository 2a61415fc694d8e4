// The host's calls beneath the output stream of console/output_stream.h. Internal to console/.
#pragma once
#include <string>
#include <string_view>

namespace zelt {

// The host's bytes for text in code page 852: UTF-8 where the host speaks it, the same bytes on
// DOS.
std::string HostText(std::string_view cp852);
// Writes the bytes (the host's text, and on a terminal the control sequences of
// console/screen_codes.h) to standard output; false when standard output is gone.
bool HostWriteOutput(std::string_view bytes);
bool HostOutputIsTerminal();
// Whether the terminal of standard output takes the control sequences of the status area: not a
// terminal that says it takes none (TERM=dumb, or no TERM at all).
bool HostTerminalTakesControl();
bool HostInputIsTerminal();

}  // namespace zelt
