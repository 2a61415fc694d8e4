// What the Windows host files of console/ share. Internal to console/.
#pragma once

namespace zelt {

// True when standard output is a console that was switched to virtual-terminal processing, so
// that the screen control sequences of console/screen_codes.h work on it as on a terminal.
bool ConsoleTakesSequences();

}  // namespace zelt
