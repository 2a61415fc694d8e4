// Directory search on POSIX: the whole directory is read at find-first, filtered by the mask and
// sorted by the bytes of the host names, so the same tree always gives the same archive.
#include "fs/directory_search.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fs/codepage.h"
#include "fs/directory_search_host.h"
#include "fs/file.h"
#include "fs/host_path.h"
#include "fs/long_names.h"
#include "fs/path_parts.h"
#include "fs/platform.h"
#include "fs/search_masks.h"

namespace zelt {

namespace {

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

// What one name of a directory is, looked at once: a symbolic link is followed, and its own time
// kept for when it points nowhere.
struct NameStatus {
  enum Kind { kUnknown, kGone, kUnreadable, kBrokenLink, kDirectory, kRegular, kOther };
  Kind kind = kUnknown;
  bool readOnly = false;
  std::int64_t size = 0;
  std::uint32_t dateTime = 0;
};

// A directory's names in byte order, each with its status once it was asked for.
struct Listing {
  std::string hostDirectory;
  std::vector<std::string> names;
  std::vector<NameStatus> status;
  std::uint16_t endStatus = kNoMoreItems;  // kNoMoreItems, or kAccessDenied for a partial read
};

// While listings are kept, the last directory read serves the next search of the same
// directory too.
bool keepListings = false;
std::optional<Listing> kept;

NameStatus Examine(int directory, const std::string& host) {
  NameStatus result;
  struct stat st;
  if (fstatat(directory, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    result.kind = errno == ENOENT ? NameStatus::kGone : NameStatus::kUnreadable;
    return result;
  }
  if (S_ISLNK(st.st_mode)) {
    result.dateTime = DosTimeFromUnix(st.st_mtime);
    if (fstatat(directory, host.c_str(), &st, 0) != 0) {
      result.kind = NameStatus::kBrokenLink;
      return result;
    }
    if (!S_ISREG(st.st_mode)) {  // links to directories are never entered
      result.kind = NameStatus::kOther;
      return result;
    }
  }
  if (S_ISDIR(st.st_mode)) {
    result.kind = NameStatus::kDirectory;
  } else if (S_ISREG(st.st_mode)) {
    result.kind = NameStatus::kRegular;
    result.readOnly = (st.st_mode & S_IWUSR) == 0;
    result.size = st.st_size;
  } else {
    result.kind = NameStatus::kOther;
    return result;
  }
  result.dateTime = DosTimeFromUnix(st.st_mtime);
  return result;
}

// Fills `item` from a name's status. Nothing for what the search never reports: links to
// directories, sockets, fifos and devices; a link that points nowhere is an item marked broken
// for a file search. Unreadable when the name's status cannot be had (a directory that may be
// listed but not searched).
Found Describe(const NameStatus& status, bool withDirectories, LongFindData& item) {
  switch (status.kind) {
    case NameStatus::kGone:  // gone since it was listed
    case NameStatus::kOther:
    case NameStatus::kUnknown:
      return Found::kNothing;
    case NameStatus::kUnreadable:
      return Found::kUnreadable;
    case NameStatus::kBrokenLink:
      if (withDirectories) return Found::kNothing;
      item.broken = true;
      item.attributes = 0;
      item.size = 0;
      item.dateTime = status.dateTime;
      return Found::kItem;
    case NameStatus::kDirectory:
      if (!withDirectories) return Found::kNothing;
      item.attributes = kAttrDirectory;
      item.size = 0;
      break;
    case NameStatus::kRegular:
      item.attributes = kAttrArchive;
      if (status.readOnly) item.attributes |= kAttrReadOnly;
      item.size = status.size;
      break;
  }
  item.dateTime = status.dateTime;
  return Found::kItem;
}

// Reads the directory's names (sorted) and leaves `opened` open on it, or takes them from the kept
// listing. False when the directory cannot be opened; `endStatus` then says why.
bool ReadListing(const std::string& hostDirectory, Listing& listing, DIR*& opened,
                 std::uint16_t& endStatus) {
  if (keepListings && kept && kept->hostDirectory == hostDirectory) {
    listing = std::move(*kept);
    kept.reset();
    return true;
  }
  DIR* directory = opendir(hostDirectory.empty() ? "." : hostDirectory.c_str());
  if (directory == nullptr) {
    endStatus = errno == ENOENT || errno == ENOTDIR ? kPathNotFound : kAccessDenied;
    return false;
  }
  listing = {};
  listing.hostDirectory = hostDirectory;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(directory);
    if (entry == nullptr) {
      if (errno != 0) listing.endStatus = kAccessDenied;
      break;
    }
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") listing.names.emplace_back(name);
  }
  opened = directory;
  std::sort(listing.names.begin(), listing.names.end());
  listing.status.assign(listing.names.size(), NameStatus{});
  return true;
}

}  // namespace

// In byte order of the host names.
std::vector<LongFindData> HostCollect(std::string_view mask, std::uint16_t attributeSet,
                                      bool classic, std::uint16_t& endStatus) {
  std::vector<LongFindData> found;
  endStatus = kNoMoreItems;
  Listing listing;
  DIR* opened = nullptr;
  if (!ReadListing(ToHostPath(DirPart(mask)), listing, opened, endStatus)) return found;
  endStatus = listing.endStatus;
  // A kept listing opens its directory again only when a name still needs looking at.
  int directory = opened != nullptr ? dirfd(opened) : -1;

  const std::string nameMask = NamePart(mask);
  const std::string nameMaskUtf8 = Cp852ToUtf8(nameMask);
  const bool withDirectories = (attributeSet & kAttrDirectory) != 0;
  for (std::size_t i = 0; i < listing.names.size(); ++i) {
    const std::string& host = listing.names[i];
    LongFindData item;
    item.nameAllowed = NameAllowed(host, item.longName);
    // The 8.3 search knows only 8.3 names; a name without a faithful form is none.
    if (classic ? !(item.nameAllowed && IsValidShortName(item.longName) &&
                    ShortNameMatches(nameMask, item.longName))
                : !LongNameMatches(nameMaskUtf8, host))
      continue;
    NameStatus& status = listing.status[i];
    if (status.kind == NameStatus::kUnknown) {
      if (directory < 0) {
        const std::string& path = listing.hostDirectory;
        directory = open(path.empty() ? "." : path.c_str(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
      }
      status.kind = NameStatus::kUnreadable;
      if (directory >= 0) status = Examine(directory, host);
    }
    const Found result = Describe(status, withDirectories, item);
    if (result == Found::kUnreadable) endStatus = kAccessDenied;
    if (result != Found::kItem) continue;
    item.hostName = host;
    found.push_back(std::move(item));
  }
  if (opened != nullptr) {
    closedir(opened);
  } else if (directory >= 0) {
    close(directory);
  }
  if (keepListings) kept = std::move(listing);
  return found;
}

void KeepDirectoryListings(bool keep) {
  keepListings = keep;
  kept.reset();
}

}  // namespace zelt
