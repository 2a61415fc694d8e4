// Reading one option of the command line into the settings.
#pragma once

namespace zelt {

// Called with scanPosition on the switch character (or, for an option glued to the command
// letter, on that letter). Ends the program on "Zły parametr: " and for -?.
void ParseOption();

}  // namespace zelt
