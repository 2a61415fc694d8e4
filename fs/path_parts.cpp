#include "fs/path_parts.h"

namespace zelt {
namespace {

// Index just past the last '\' or ':', 0 when there is none.
std::size_t NameStart(std::string_view path) {
  const std::size_t last = path.find_last_of("\\:");
  return last == std::string_view::npos ? 0 : last + 1;
}

}  // namespace

std::string DirPart(std::string_view path) { return std::string(path.substr(0, NameStart(path))); }

std::string NamePart(std::string_view path) { return std::string(path.substr(NameStart(path))); }

std::string StemPart(std::string_view name) { return std::string(name.substr(0, name.find('.'))); }

std::string ExtPart(std::string_view name) {
  const std::size_t dot = name.find('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

// Names and paths are not cut: the host's own limit applies, not the old 255 characters.
void AddDefaultExt(std::string& path, std::string_view extension) {
  if (path.empty() || !ExtPart(NamePart(path)).empty()) return;
  path += extension;
}

void AddDefaultDir(std::string& path, std::string_view directory) {
  if (!DirPart(path).empty()) return;
  path.insert(0, directory);
}

std::string StoredName(std::string_view name) {
  if (name.size() > 2 && name[1] == ':') name.remove_prefix(2);
  if (!name.empty() && name[0] == '\\') name.remove_prefix(1);
  while (name.size() >= 2 && name[0] == '.' && name[1] == '\\') name.remove_prefix(2);
  return std::string(name);
}

}  // namespace zelt
