// Putting the finished temporary file in the archive's place on DOS, where a rename (7156h by
// long names, 56h classic) refuses a target that exists and a delete (7141h, 41h) refuses a
// read-only file. The old file is first renamed aside to a unique name in its own directory, so
// that a failing step can put it back: the old file goes only once the new one stands at the
// target. As on Windows, no permission bits are carried over: the new file keeps the attributes
// it was written with, and a read-only target is not replaced.
#include <cstdint>
#include <string>

#include "dos/dos.h"
#include "fs/file.h"
#include "fs/long_names_host.h"
#include "fs/path_parts.h"
#include "fs/platform.h"
#include "fs/replace_file.h"

namespace zelt {
namespace {

int Rename(const std::string& from, const std::string& to) {
  dos::Registers r;
  r.edi = dos::Near(to.c_str());
  return dos::NameCall(0x7156, 0x5600, from.c_str(), r);
}

int Delete(const std::string& name) {
  dos::Registers r;  // SI = 0: the name holds no wildcards
  return dos::NameCall(0x7141, 0x4100, name.c_str(), r);
}

}  // namespace

bool ReplaceFile(std::string_view tempPath, std::string_view target, bool, bool) {
  CheckBreak();
  const std::string from(tempPath), to(target);
  if (Rename(from, to) == 0) return true;  // nothing stood at the target
  std::uint8_t attributes = 0;
  if (dos::AttributesOf(to.c_str(), attributes) != 0 ||
      (attributes & (kAttrReadOnly | kAttrDirectory)) != 0)
    return false;
  // DOS makes the unique name as an empty file, which goes to make room for the old one.
  std::string aside = DirPart(to);
  if (aside.empty()) aside = ".\\";
  if (!HostMakeTempFile(aside) || Delete(aside) != 0 || Rename(to, aside) != 0) return false;
  if (Rename(from, to) != 0) {
    Rename(aside, to);
    return false;
  }
  Delete(aside);
  return true;
}

}  // namespace zelt
