#include "fs/output_directories.h"

#include <string>

#include "fs/output_directories_host.h"
#include "fs/platform.h"

namespace zelt {
namespace {

// The directory path (in system form, ending in '\') whose every component the last call found
// or made as a real directory. The files of one directory come one after another in an
// archive, and nothing that an extraction writes can turn a directory into a link, so the
// components are looked at once, not once for every file. (The program never changes its
// current directory, so a relative path keeps naming the same directory.)
std::string checked;

}  // namespace

OutputDirectories MakeOutputDirectories(std::string_view destination, std::string_view below) {
  CheckBreak();
  std::string path(destination);
  bool madeLast = false;
  const bool sameStart = checked.starts_with(path);
  std::size_t start = 0;
  while (start < below.size()) {
    std::size_t end = below.find('\\', start);
    if (end == std::string_view::npos) end = below.size();
    const std::string_view component = below.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    path += component;
    path += '\\';
    if (sameStart && checked.starts_with(path)) {
      madeLast = false;
      continue;
    }
    const std::string_view directory = std::string_view(path).substr(0, path.size() - 1);
    Standing standing = HostWhatStands(directory);
    if (standing == Standing::kNothing) {
      if (HostMakeDirectory(directory)) {
        madeLast = true;
        continue;
      }
      // Made by someone else in the meantime: look at what stands there now.
      standing = HostWhatStands(directory);
    }
    if (standing == Standing::kLink) return OutputDirectories::kLinkInTheWay;
    if (standing != Standing::kDirectory) return OutputDirectories::kCannotMake;
    madeLast = false;
  }
  checked = path;
  return madeLast ? OutputDirectories::kMade : OutputDirectories::kExisted;
}

}  // namespace zelt
