// HOSTFS.EXE, the DOS host's directory search and file replacement as the packer calls them:
//   HOSTFS W   walks the current directory as the walker does (each directory's files, then its
//              subdirectories, depth first), by long names where DOS has them;
//   HOSTFS L   the same by the classic 8.3 search alone;
//   HOSTFS R from to   puts the file `from` in the place of `to`.
// A walk prints one line per item, in the order DOS delivered it: "path|size" for a file,
// "path\" for a directory, and the search's end status after each directory's two searches as
// "end path|files status|directories status". A replacement prints "replaced" or "refused".
#include <cstdint>
#include <string>

#include "dos/dos.h"
#include "fs/directory_search.h"
#include "fs/file.h"
#include "fs/replace_file.h"
#include "tests/dos/tool_output.h"

namespace {

using zelt::dos_tool::Say;

std::string Number(std::uint32_t value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value != 0);
  return digits;
}

void Walk(const std::string& prefix, bool classic) {
  std::uint16_t handle = 0;
  zelt::LongFindData item;
  for (zelt::FindFirstLong(prefix + "*.*", 0x06, classic, handle, item); zelt::searchStatus == 0;
       zelt::FindNextLong(handle, item))
    Say(prefix + item.longName + "|" + Number(static_cast<std::uint32_t>(item.size)) + "\r\n");
  zelt::FindCloseLong(handle);
  const std::uint16_t filesEnd = zelt::searchStatus;
  for (zelt::FindFirstLong(prefix + "*.*", 0x16, classic, handle, item); zelt::searchStatus == 0;
       zelt::FindNextLong(handle, item)) {
    if ((item.attributes & zelt::kAttrDirectory) == 0 || item.longName[0] == '.') continue;
    Say(prefix + item.longName + "\\\r\n");
    Walk(prefix + item.longName + "\\", classic);
  }
  zelt::FindCloseLong(handle);
  Say("end " + prefix + "|" + Number(filesEnd) + "|" + Number(zelt::searchStatus) + "\r\n");
}

}  // namespace

int main(int, char**) {
  const std::uint16_t prefix = zelt::dos::ProgramPrefix();
  std::string tail(zelt::dos::FarByte(prefix, 0x80), '\0');
  zelt::dos::CopyFromFar(prefix, 0x81, tail.data(), tail.size());
  std::string words[3];
  int count = 0;
  for (char c : tail) {
    if (c == ' ' || c == '\r') {
      if (!words[count].empty() && count < 2) ++count;
    } else {
      words[count] += c;
    }
  }
  if (words[0] == "W" || words[0] == "L") {
    Walk("", words[0] == "L");
    return 0;
  }
  if (words[0] == "R" && !words[2].empty()) {
    Say(zelt::ReplaceFile(words[1], words[2], true, false) ? "replaced\r\n" : "refused\r\n");
    return 0;
  }
  Say("HOSTFS W | L | R from to\r\n");
  return 1;
}
