/*
 * Reduces the program's path to a bare name.
 */
#include "fs/own_program.h"

#include "fs/path_parts.h"
#include "fs/platform.h"

namespace zelt {

// NamePart goes first: a directory's dot would end the stem.
std::string OwnProgramName() { return StemPart(NamePart(OwnProgramPath())); }

}  // namespace zelt
