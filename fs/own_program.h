// The running program's own name, as the usage text and the stub's banner show it.
#pragma once
#include <string>

namespace zelt {

// The file name of OwnProgramPath() without directory and extension.
std::string OwnProgramName();

}  // namespace zelt
