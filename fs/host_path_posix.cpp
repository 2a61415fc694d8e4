#include "fs/host_path.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "fs/codepage.h"

namespace zelt {
namespace {

std::string_view DropDrive(std::string_view path) {
  const bool letter = path.size() >= 2 && path[1] == ':' &&
                      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return letter ? path.substr(2) : path;
}

}  // namespace

std::string ToHostPath(std::string_view path) {
  std::string host = Cp852ToUtf8(DropDrive(path));
  for (char& c : host)
    if (c == '\\') c = '/';
  return host;
}

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return "\\";
    buffer.resize(buffer.size() * 2);
  }
  // A directory whose name has no code page 852 form cannot be named inside the system; its
  // characters are kept one byte each so that comparisons still work.
  std::string host(buffer.data());
  std::string path = FromHostPath(host).value_or(host);
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string ExpandFullPath(std::string_view path) {
  std::string_view rest = DropDrive(path);
  std::string joined;
  if (rest.empty() || rest[0] != '\\') {
    joined = CurrentDirectory();
    joined += '\\';
  }
  joined += rest;

  std::vector<std::string_view> parts;
  std::string_view view(joined);
  std::size_t start = 0;
  while (start <= view.size()) {
    std::size_t end = view.find('\\', start);
    if (end == std::string_view::npos) end = view.size();
    std::string_view part = view.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string full;
  for (std::string_view part : parts) {
    full += '\\';
    full += part;
  }
  // A path that named a directory with a final separator keeps it.
  if (!rest.empty() && rest.back() == '\\' && !parts.empty()) full += '\\';
  return full.empty() ? "\\" : full;
}

}  // namespace zelt
