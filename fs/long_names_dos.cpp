// The long-name layer's host calls on DOS: the long-name services (71xxh) where DOS offers them,
// the classic calls where it does not. DOS has no links to remove.
#include <string>

#include "dos/dos.h"
#include "fs/long_names.h"
#include "fs/long_names_host.h"
#include "fs/platform.h"

namespace zelt {

void HostRemoveLink(std::string_view) {}

void RenameLong(File& file, std::string_view oldName, std::string_view newName) {
  CheckBreak();
  const std::string from(oldName), to(newName);
  dos::Registers r;
  r.edi = dos::Near(to.c_str());
  if (const int error = dos::NameCall(0x7156, 0x5600, from.c_str(), r)) {
    SetIoError(error);
    return;
  }
  file.name = to;
}

void MakeDirLong(std::string_view path) {
  CheckBreak();
  const std::string name(path.empty() ? std::string_view(".") : path);
  if (const int error = dos::MakeDirectory(name.c_str())) SetIoError(error);
}

bool DirectoryExists(std::string_view path) {
  CheckBreak();
  if (path.empty()) return true;
  std::string name(path);
  if (name.size() == 2 && name[1] == ':') name += '.';
  std::uint8_t attributes = 0;
  return dos::AttributesOf(name.c_str(), attributes) == 0 && (attributes & 0x10) != 0;
}

// DOS has no links: whatever bears the name has an attribute byte.
bool NameExists(std::string_view path) {
  CheckBreak();
  std::uint8_t attributes = 0;
  return !path.empty() && dos::AttributesOf(std::string(path).c_str(), attributes) == 0;
}

bool HostMakeTempFile(std::string& path) {
  // DOS appends the name it chose to the path in the same buffer.
  char buffer[128] = {};
  if (path.size() + 14 > sizeof buffer) {
    SetIoError(3);
    return false;
  }
  path.copy(buffer, path.size());
  dos::Registers r;
  r.eax = 0x5A00;
  r.ecx = 0;
  r.edx = dos::Near(buffer);
  dos::Int21(r);
  if (r.carry) {
    SetIoError(static_cast<int>(r.eax & 0xFFFF));
    return false;
  }
  dos::Registers close;
  close.eax = 0x3E00;
  close.ebx = r.eax & 0xFFFF;
  dos::Int21(close);
  path = buffer;
  return true;
}

}  // namespace zelt
