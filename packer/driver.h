// The packer's entry point: start-up, the command line, the command table and the usage text.
#pragma once
#include <string>

namespace zelt {

[[noreturn]] void Main(int argc, char** argv);
[[noreturn]] void ShowUsage(bool detailed);
std::string OwnProgramName();
void Pause();

}  // namespace zelt
