// Directory search on POSIX: the whole directory is read at find-first, filtered by the mask and
// sorted by the bytes of the host names, so the same tree always gives the same archive. The
// results wait in a table of open searches; the handle is the table index plus one.
#include <dirent.h>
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

constexpr std::uint16_t kPathNotFound = 3;
constexpr std::uint16_t kTooManySearches = 4;

struct OpenSearch {
  bool open = false;
  std::vector<LongFindData> items;
  std::size_t next = 0;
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

// Fills `item` from the entry's status, following a symbolic link to its target. False for what
// the search never reports: links to directories, dangling links, sockets, fifos and devices.
bool Describe(int directory, const std::string& host, bool withDirectories, LongFindData& item) {
  struct stat st;
  if (fstatat(directory, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    if (fstatat(directory, host.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return false;
  }
  if (S_ISDIR(st.st_mode)) {
    if (!withDirectories) return false;
    item.attributes = kAttrDirectory;
    item.size = 0;
  } else if (S_ISREG(st.st_mode)) {
    item.attributes = kAttrArchive;
    if ((st.st_mode & S_IWUSR) == 0) item.attributes |= kAttrReadOnly;
    item.size = st.st_size;
  } else {
    return false;
  }
  item.dateTime = DosTimeFromUnix(st.st_mtime);
  return true;
}

// Everything the mask finds, in byte order of the host names. Sets searchStatus on failure.
std::vector<LongFindData> Collect(std::string_view mask, std::uint16_t attributeSet, bool classic) {
  std::vector<LongFindData> found;
  const std::string hostDirectory = ToHostPath(DirPart(mask));
  DIR* directory = opendir(hostDirectory.empty() ? "." : hostDirectory.c_str());
  if (directory == nullptr) {
    searchStatus = kPathNotFound;
    return found;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(directory)) {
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
    if (!Describe(dirfd(directory), host, withDirectories, item)) continue;
    item.hostName = std::move(host);
    found.push_back(std::move(item));
  }
  closedir(directory);
  searchStatus = found.empty() ? kNoMoreItems : 0;
  return found;
}

}  // namespace

void FindFirstLong(std::string_view mask, std::uint16_t attributeSet, bool classic,
                   std::uint16_t& handle, LongFindData& item) {
  CheckBreak();
  handle = 0;
  std::vector<LongFindData> found = Collect(mask, attributeSet, classic);
  if (found.empty()) return;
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
    searchStatus = kNoMoreItems;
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
