// The host-neutral part of the path conversion: a host name back into system form.
#include "fs/host_path.h"

#include "fs/codepage.h"

namespace zelt {

std::optional<std::string> FromHostPath(std::string_view hostPath) {
  auto path = Utf8ToCp852(hostPath);
  if (path)
    for (char& c : *path)
      if (c == '/') c = '\\';
  return path;
}

}  // namespace zelt
