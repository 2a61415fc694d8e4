// The one way a command ends on an error.
#pragma once
#include <string_view>

namespace zelt {

// Closes the status area, ends a line that is open, prints `message` (code page 852 text), the
// name (shown as a name) and `after` on one line, and ends the program with exit code 1; the
// exit cleanup then removes a temporary file.
[[noreturn]] void EndWithError(std::string_view message, std::string_view name = {},
                               std::string_view after = {});

}  // namespace zelt
