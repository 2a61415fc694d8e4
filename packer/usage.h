// The usage text: the commands, and with `detailed` the options and the file lists.
#pragma once

namespace zelt {

// Shows the usage and ends the program with exit code 0.
[[noreturn]] void ShowUsage(bool detailed);

}  // namespace zelt
