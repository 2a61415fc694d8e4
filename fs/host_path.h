// How the system's paths (code page 852, backslash separators, an optional drive) meet the host's
// (UTF-8, slash separators, one root).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zelt {

// The host path for a system path: a leading drive designator is dropped (the one drive of a
// POSIX host), backslashes become slashes, the text becomes UTF-8.
std::string ToHostPath(std::string_view path);

// The system form of a host name: code page 852 with backslashes. Empty when the name cannot be
// written in code page 852 (or is not valid UTF-8).
std::optional<std::string> FromHostPath(std::string_view hostPath);

// The current directory in system form, from the root, without a final backslash ("\" for the
// root itself).
std::string CurrentDirectory();

// Full-path expansion: the current directory put in front of a relative path, "." and ".."
// resolved, the drive dropped, no change of letter case. The result starts with "\".
std::string ExpandFullPath(std::string_view path);

// Names on disk compare as the disk compares them: exactly on POSIX, ASCII-folded on DOS and
// Windows.
bool SameDiskName(std::string_view a, std::string_view b);
// A key for a name on disk: two names get the same key when the disk holds them as one.
std::string DiskNameKey(std::string_view name);

}  // namespace zelt
