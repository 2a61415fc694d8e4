// What stands at a path, and making a directory, on DOS. DOS has no links: a name is nothing, a
// directory or something else.
#include <string>

#include "dos/dos.h"
#include "fs/output_directories_host.h"

namespace zelt {

Standing HostWhatStands(std::string_view path) {
  std::uint8_t attributes = 0;
  const int error = dos::AttributesOf(std::string(path).c_str(), attributes);
  if (error == 2 || error == 3) return Standing::kNothing;  // no such file, no such path
  if (error != 0) return Standing::kOther;
  return (attributes & 0x10) != 0 ? Standing::kDirectory : Standing::kOther;
}

bool HostMakeDirectory(std::string_view path) {
  return dos::MakeDirectory(std::string(path).c_str()) == 0;
}

}  // namespace zelt
