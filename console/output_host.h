// The host's calls beneath the console output of console/output.h. Internal to console/.
#pragma once
#include <string_view>

namespace zelt {

// Writes the bytes (UTF-8 text, and on a terminal the control sequences of
// console/screen_codes.h) to standard output; false when standard output is gone.
bool HostWriteOutput(std::string_view bytes);
bool HostOutputIsTerminal();
// Whether the terminal of standard output takes the control sequences of the status area: not a
// terminal that says it takes none (TERM=dumb, or no TERM at all).
bool HostTerminalTakesControl();
bool HostInputIsTerminal();

}  // namespace zelt
