// The directories of an extraction on DOS, by path: DOS has no links and no directory handles,
// so a directory is looked at and made by its path, and a path always leads where it did.
#include <string>

#include "dos/dos.h"
#include "fs/file.h"
#include "fs/output_directories_host.h"

namespace zelt {

bool HostOpenDirectory(std::string_view path, HostDirectory& directory) {
  directory = HostDirectory();
  if (path.empty() || path.back() == ':') return true;
  std::string name(path);
  if (name.back() == '\\') name.pop_back();
  if (name.size() == 2 && name[1] == ':') return true;
  std::uint8_t attributes = 0;
  return dos::AttributesOf(name.c_str(), attributes) == 0 && (attributes & kAttrDirectory) != 0;
}

DirectoryStep HostEnterDirectory(const HostDirectory&, std::string_view path, std::string_view,
                                 HostDirectory& directory) {
  directory = HostDirectory();
  const std::string name(path);
  std::uint8_t attributes = 0;
  const int error = dos::AttributesOf(name.c_str(), attributes);
  if (error == 0)
    return (attributes & kAttrDirectory) != 0 ? DirectoryStep::kExisted
                                              : DirectoryStep::kCannotMake;
  if (error != 2 && error != 3) return DirectoryStep::kCannotMake;
  return dos::MakeDirectory(name.c_str()) == 0 ? DirectoryStep::kMade : DirectoryStep::kCannotMake;
}

bool HostStillLeadsTo(const HostDirectory&, std::string_view, std::string_view,
                      const HostDirectory&) {
  return true;
}

void HostCloseDirectory(HostDirectory&) {}

}  // namespace zelt
