// Restoring one selected "Archive" entry to disk.
#pragma once
#include <cstdint>
#include <string>

#include "fs/file.h"

namespace zelt {

// Called with the archive positioned just after the entry's type tag. `bodyEnd` is where the
// entry's body ends (never beyond the trailer): nothing is read past it. Mode 'E' drops the
// stored path, 'X' recreates it below `destination`.
void UnpackEntry(File& archive, const std::string& destination, const std::string& storedName,
                 char mode, std::int64_t bodyEnd);

}  // namespace zelt
