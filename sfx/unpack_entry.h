// The stub's restoring of one "Archive" entry into the current directory, with the paths stored
// in the archive.
#pragma once
#include <cstdint>
#include <string>

#include "fs/file.h"
#include "sfx/work_areas.h"

namespace zelt::sfx {

// Called with the archive positioned just after the entry's type tag; nothing is read past
// `bodyEnd`. Prints the entry's line. False when the entry could not be restored (its name is
// unsafe, its data are damaged, or the output file could not be created).
bool UnpackEntry(File& archive, const std::string& storedName, std::int64_t bodyEnd,
                 WorkAreas& areas);

// Prints the stored name and the message that ends its line.
void ReportEntry(const std::string& storedName, const char* message);

}  // namespace zelt::sfx
