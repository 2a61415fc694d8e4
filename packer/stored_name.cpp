/*
 * Strips the drive, one leading backslash and then every leading ".\" pair: "C:\.\a.txt" becomes
 * "a.txt".
 */
#include "packer/stored_name.h"

namespace zelt {

std::string StoredName(std::string_view name) {
  if (name.size() > 2 && name[1] == ':') name.remove_prefix(2);
  if (!name.empty() && name[0] == '\\') name.remove_prefix(1);
  while (name.size() >= 2 && name[0] == '.' && name[1] == '\\') name.remove_prefix(2);
  return std::string(name);
}

}  // namespace zelt
