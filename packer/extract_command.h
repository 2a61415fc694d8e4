// Commands e and x: restore the selected entries of an archive.
#pragma once

namespace zelt {

void ExtractCommand(char mode);  // 'E' drops stored paths, 'X' recreates them

}  // namespace zelt
