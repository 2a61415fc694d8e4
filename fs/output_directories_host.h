// The host's calls beneath fs/output_directories.h, one set per host. Internal to fs/. A host
// that works by path alone (no links, no directory handles) leaves the handles kNoDirectory.
#pragma once
#include <string_view>

#include "fs/output_directories.h"

namespace zelt {

// Opens the directory `path` (system form; empty for the current directory), following links.
bool HostOpenDirectory(std::string_view path, HostDirectory& directory);

enum class DirectoryStep { kExisted, kMade, kLink, kCannotMake };
// Opens the directory `name` inside `parent`, making it when nothing stands there, never through
// a link. `path` is the system path of the component itself (the parent's path and the name).
DirectoryStep HostEnterDirectory(const HostDirectory& parent, std::string_view path,
                                 std::string_view name, HostDirectory& directory);

// Whether `below` (system form, components separated by '\', no final '\') still leads from
// `destination` to `directory`, its last component no link.
bool HostStillLeadsTo(const HostDirectory& destination, std::string_view destinationPath,
                      std::string_view below, const HostDirectory& directory);

void HostCloseDirectory(HostDirectory& directory);

}  // namespace zelt
