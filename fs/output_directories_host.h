// The host's calls beneath fs/output_directories.h, one set per host. Internal to fs/.
#pragma once
#include <string_view>

namespace zelt {

enum class Standing { kNothing, kDirectory, kLink, kOther };

// What stands at `path` (system form, no final '\'), a symbolic link not followed. kOther also
// when it cannot be looked at.
Standing HostWhatStands(std::string_view path);
// Makes the directory `path`; false when it could not be made (also when something stands there).
bool HostMakeDirectory(std::string_view path);

}  // namespace zelt
