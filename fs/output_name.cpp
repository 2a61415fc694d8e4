#include "fs/output_name.h"

namespace zelt {

bool IsSafeOutputName(std::string_view name) {
  if (name.empty() || name[0] == '\\') return false;
  // A control character (a zero byte above all) would make the host see another name.
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  if (name.find(':') != std::string_view::npos || name.find('/') != std::string_view::npos)
    return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('\\', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace zelt
