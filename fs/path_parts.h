// Pure operations on system paths ('\' separators, an optional drive).
#pragma once
#include <string>
#include <string_view>

namespace zelt {

std::string DirPart(std::string_view path);   // up to and including the last '\' or ':'
std::string NamePart(std::string_view path);  // after the last '\' or ':'
std::string StemPart(std::string_view name);  // before the first '.'
std::string ExtPart(std::string_view name);   // from the first '.'
void AddDefaultExt(std::string& path, std::string_view extension);
void AddDefaultDir(std::string& path, std::string_view directory);

// The form in which names are stored: no drive, no leading backslash, no leading ".\" pairs.
std::string StoredName(std::string_view name);

}  // namespace zelt
