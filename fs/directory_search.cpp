// Directory search on POSIX: the whole directory is read at find-first, filtered by the mask and
// sorted by the bytes of the host names, so the same tree always gives the same archive. The
// results wait in a table of open searches; the handle is the table index plus one.
#include "fs/directory_search.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fs/codepage.h"
#include "fs/file.h"
#include "fs/host_path.h"
#include "fs/long_names.h"
#include "fs/path_parts.h"
#include "fs/platform.h"
#include "fs/search_masks.h"

namespace zelt {

std::uint16_t searchStatus = 0;

namespace {

constexpr std::uint16_t kTooManySearches = 4;

struct OpenSearch {
  bool open = false;
  std::vector<LongFindData> items;
  std::size_t next = 0;
  std::uint16_t endStatus = kNoMoreItems;  // what the search ends with after its last item
};
std::vector<OpenSearch> searches;

// A name is stored faithfully only when it converts to code page 852 and holds neither the
// system's separator nor a control character.
bool NameAllowed(std::string_view host, std::string& cp852) {
  for (char c : host) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 0x20 || b == 0x7F || c == '\\') return false;
  }
  auto converted = Utf8ToCp852(host);
  if (!converted) return false;
  cp852 = std::move(*converted);
  return true;
}

enum class Found { kItem, kNothing, kUnreadable };

// Fills `item` from the entry's status, following a symbolic link to its target. Nothing for what
// the search never reports: links to directories, sockets, fifos and devices; a link that points
// nowhere is an item marked broken for a file search. Unreadable when the entry's status cannot be
// had (a directory that may be listed but not searched).
Found Describe(int directory, const std::string& host, bool withDirectories, LongFindData& item) {
  struct stat st;
  if (fstatat(directory, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? Found::kNothing : Found::kUnreadable;  // gone since it was listed
  if (S_ISLNK(st.st_mode)) {
    const std::uint32_t linkTime = DosTimeFromUnix(st.st_mtime);
    if (fstatat(directory, host.c_str(), &st, 0) != 0) {
      if (withDirectories) return Found::kNothing;
      item.broken = true;
      item.attributes = 0;
      item.size = 0;
      item.dateTime = linkTime;
      return Found::kItem;
    }
    if (!S_ISREG(st.st_mode)) return Found::kNothing;
  }
  if (S_ISDIR(st.st_mode)) {
    if (!withDirectories) return Found::kNothing;
    item.attributes = kAttrDirectory;
    item.size = 0;
  } else if (S_ISREG(st.st_mode)) {
    item.attributes = kAttrArchive;
    if ((st.st_mode & S_IWUSR) == 0) item.attributes |= kAttrReadOnly;
    item.size = st.st_size;
  } else {
    return Found::kNothing;
  }
  item.dateTime = DosTimeFromUnix(st.st_mtime);
  return Found::kItem;
}

// Everything the mask finds, in byte order of the host names. `endStatus` becomes what the
// search ends with: no more items, no such directory, or a directory that could not be read (in
// whole or in part).
std::vector<LongFindData> Collect(std::string_view mask, std::uint16_t attributeSet, bool classic,
                                  std::uint16_t& endStatus) {
  std::vector<LongFindData> found;
  endStatus = kNoMoreItems;
  const std::string hostDirectory = ToHostPath(DirPart(mask));
  DIR* directory = opendir(hostDirectory.empty() ? "." : hostDirectory.c_str());
  if (directory == nullptr) {
    endStatus = errno == ENOENT || errno == ENOTDIR ? kPathNotFound : kAccessDenied;
    return found;
  }
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(directory);
    if (entry == nullptr) {
      if (errno != 0) endStatus = kAccessDenied;
      break;
    }
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());

  const std::string nameMask = NamePart(mask);
  const std::string nameMaskUtf8 = Cp852ToUtf8(nameMask);
  const bool withDirectories = (attributeSet & kAttrDirectory) != 0;
  for (std::string& host : names) {
    LongFindData item;
    item.nameAllowed = NameAllowed(host, item.longName);
    // The 8.3 search knows only 8.3 names; a name without a faithful form is none.
    if (classic ? !(item.nameAllowed && IsValidShortName(item.longName) &&
                    ShortNameMatches(nameMask, item.longName))
                : !LongNameMatches(nameMaskUtf8, host))
      continue;
    const Found result = Describe(dirfd(directory), host, withDirectories, item);
    if (result == Found::kUnreadable) endStatus = kAccessDenied;
    if (result != Found::kItem) continue;
    item.hostName = std::move(host);
    found.push_back(std::move(item));
  }
  closedir(directory);
  return found;
}

}  // namespace

void FindFirstLong(std::string_view mask, std::uint16_t attributeSet, bool classic,
                   std::uint16_t& handle, LongFindData& item) {
  CheckBreak();
  handle = 0;
  std::uint16_t endStatus;
  std::vector<LongFindData> found = Collect(mask, attributeSet, classic, endStatus);
  if (found.empty()) {
    searchStatus = endStatus;
    return;
  }
  std::size_t slot = 0;
  while (slot < searches.size() && searches[slot].open) ++slot;
  if (slot == searches.size()) {
    if (slot >= 0xFFFF) {
      searchStatus = kTooManySearches;
      return;
    }
    searches.emplace_back();
  }
  OpenSearch& search = searches[slot];
  search.open = true;
  search.items = std::move(found);
  search.next = 1;
  search.endStatus = endStatus;
  item = search.items[0];
  handle = static_cast<std::uint16_t>(slot + 1);
  searchStatus = 0;
}

void FindNextLong(std::uint16_t handle, LongFindData& item) {
  CheckBreak();
  if (handle == 0 || handle > searches.size() || !searches[handle - 1].open) {
    searchStatus = kNoMoreItems;
    return;
  }
  OpenSearch& search = searches[handle - 1];
  if (search.next >= search.items.size()) {
    searchStatus = search.endStatus;
    return;
  }
  item = search.items[search.next++];
  searchStatus = 0;
}

void FindCloseLong(std::uint16_t handle) {
  if (handle == 0 || handle > searches.size()) return;
  OpenSearch& search = searches[handle - 1];
  search.open = false;
  search.items = {};
  search.next = 0;
}

}  // namespace zelt
