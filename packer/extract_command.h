// Commands e and x: restore the selected entries of an archive; command t tests them.
#pragma once

namespace zelt {

// 'E' drops stored paths, 'X' recreates them, 'T' decodes every selected entry and writes nothing.
void ExtractCommand(char mode);

}  // namespace zelt
