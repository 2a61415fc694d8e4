// The host's calls beneath fs/long_names.cpp, one set per host. Internal to fs/.
#pragma once
#include <string>
#include <string_view>

namespace zelt {

// Removes a link standing at `name` (system form); the link's target is never touched. Anything
// else at the name, or nothing, is left as it is.
void HostRemoveLink(std::string_view name);
// Creates an empty file with a unique name in the directory `path` (system form, ending in '\'
// or ':') and appends that name to it; false, with the pending error, when none could be made.
bool HostMakeTempFile(std::string& path);

}  // namespace zelt
