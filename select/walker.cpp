// The directory walker of the add command: turns one mask into queue entries, files of a
// directory first, then its subdirectories depth first, each group in the search's byte order.
#include "select/walker.h"

#include <cstdint>
#include <string>

#include "archive/layout.h"
#include "console/output.h"
#include "fs/codepage.h"
#include "fs/directory_search.h"
#include "fs/file.h"
#include "fs/host_path.h"
#include "fs/long_names.h"
#include "fs/path_parts.h"
#include "select/command_settings.h"
#include "select/selection_list.h"

namespace zelt {
namespace {

constexpr std::uint16_t kFilesOnly = kAttrHidden | kAttrSystem;
constexpr std::uint16_t kWithDirectories = kAttrDirectory | kAttrHidden | kAttrSystem;

// The stored form of the prefix as it stands in front of a name (a bare drive goes too).
std::string StoredPrefix(std::string_view prefix) {
  if (prefix.size() == 2 && prefix[1] == ':') return {};
  return StoredName(prefix);
}

// `hostName` is empty for the directory of the prefix itself.
bool FirstReport(DirectoryWalk& walk, std::string_view prefix, std::string_view hostName) {
  std::string key = ExpandFullPath(prefix);
  key += '\0';
  key += hostName;
  return walk.reported.insert(std::move(key)).second;
}

bool FirstReport(DirectoryWalk& walk, std::string_view prefix, const LongFindData& item) {
  return FirstReport(walk, prefix, item.hostName);
}

void WriteItemName(std::string_view prefix, const LongFindData& item) {
  WriteName(StoredPrefix(prefix));
  if (item.nameAllowed) {
    WriteName(item.longName);
  } else {
    WriteHostName(item.hostName);
  }
}

// A symbolic link that points nowhere: there is nothing to pack, and the user is told so.
void ReportBroken(DirectoryWalk& walk, std::string_view prefix, const LongFindData& item,
                  bool exclude) {
  if (exclude || !FirstReport(walk, prefix, item)) return;
  WriteItemName(prefix, item);
  WriteLine(Msg(" <- Błąd otwarcia pliku!"));
  ++settings.fileErrors;
}

// A directory that could not be read, in whole or in part: what it holds is not packed, and it is
// not recorded as an empty directory either.
void ReportUnreadable(DirectoryWalk& walk, std::string_view prefix, bool exclude) {
  if (exclude || !FirstReport(walk, prefix, "")) return;
  const std::string shown = StoredPrefix(prefix);
  WriteName(!shown.empty() ? shown : prefix.empty() ? std::string(".\\") : std::string(prefix));
  WriteLine(Msg(" <- Błąd odczytu katalogu!"));
  ++settings.fileErrors;
}

// Reports an item that cannot be queued; false when it can.
bool Refused(DirectoryWalk& walk, std::string_view prefix, const LongFindData& item, bool exclude) {
  const bool directory = (item.attributes & kAttrDirectory) != 0;
  const bool nameOk = item.nameAllowed && StoredName(std::string(prefix) + item.longName).size() +
                                                  (directory ? 1 : 0) <=
                                              kMaxStoredName;
  const bool sizeOk = directory || item.size < kMaxArchiveSize;
  // A name that folds to one already queued would be merged with it, or dropped.
  const bool twin = nameOk && !exclude &&
                    QueuedAsAnotherName(
                        walk.queue, std::string(prefix) + item.longName + (directory ? "\\" : ""));
  if (nameOk && sizeOk && !twin) return false;
  // An exclusion removes; what could never be queued needs no line.
  if (exclude || !FirstReport(walk, prefix, item)) return true;
  WriteName(StoredPrefix(prefix));
  if (twin) {
    WriteName(item.longName);
    if (directory) WriteName("\\");
    WriteLine(Msg(" <- Niedozwolona nazwa pliku!"));
  } else if (nameOk) {
    WriteName(item.longName);
    WriteLine(Msg(" <- Plik za duży!"));
  } else {
    WriteHostName(item.hostName);
    if (directory) WriteName("\\");
    WriteLine(Msg(" <- Niedozwolona nazwa pliku!"));
  }
  ++settings.fileErrors;
  return true;
}

// The archive being written and its temporary copy are never packed into themselves. The full
// path is only expanded for a name that could be one of them.
bool IsOwnArchive(std::string_view prefix, const LongFindData& item) {
  if (!item.nameAllowed) return false;
  auto named = [&](const std::string& path) {
    return !path.empty() && SameDiskName(item.longName, NamePart(path));
  };
  const bool maybeArchive = named(settings.archivePath);
  const bool maybeTemp = named(settings.tempPath);
  if (!maybeArchive && !maybeTemp) return false;
  const std::string full = ExpandFullPath(std::string(prefix) + item.longName);
  return (maybeArchive && SameDiskName(full, settings.archivePath)) ||
         (maybeTemp && SameDiskName(full, settings.tempPath));
}

}  // namespace

bool WalkMask(DirectoryWalk& walk, const std::string& mask, bool directoryEntries, bool exclude) {
  std::string prefix = DirPart(mask);
  std::string fileMask = mask;
  bool recursive = false;
  if (prefix.size() > 1 && prefix.ends_with("*\\")) {
    prefix.resize(prefix.size() - 2);
    fileMask = prefix + NamePart(mask);
    recursive = true;
  }
  const bool classic = settings.noLongNames;
  bool foundNothing = true;

  std::uint16_t handle = 0;
  LongFindData item;
  // What is reported instead of queued does not count as found: a directory holding only such
  // names is still recorded, so that extraction re-creates it.
  for (FindFirstLong(fileMask, kFilesOnly, classic, handle, item); searchStatus == 0;
       FindNextLong(handle, item)) {
    if (item.broken) {
      ReportBroken(walk, prefix, item, exclude);
      continue;
    }
    if ((item.attributes & kAttrDirectory) != 0 || IsOwnArchive(prefix, item) ||
        Refused(walk, prefix, item, exclude))
      continue;
    foundNothing = false;
    AddFound(walk.queue, prefix, item, exclude);
  }
  FindCloseLong(handle);
  // An unreadable directory is reported and counts as found, so that the walk above it does not
  // record it as empty.
  bool unreadable = searchStatus == kAccessDenied;

  if (recursive) {
    const std::string nameMask = NamePart(fileMask);
    for (FindFirstLong(prefix + "*.*", kWithDirectories, classic, handle, item); searchStatus == 0;
         FindNextLong(handle, item)) {
      // Names beginning with a full stop are never entered: ".", ".." and hidden trees alike.
      if ((item.attributes & kAttrDirectory) == 0 || item.hostName.starts_with('.') ||
          Refused(walk, prefix, item, exclude))
        continue;
      foundNothing = false;
      std::string below = prefix;
      below += item.longName;
      below += "\\*\\";
      below += nameMask;
      if (WalkMask(walk, below, directoryEntries, exclude) && directoryEntries)
        AddFound(walk.queue, prefix, item, exclude);
    }
    FindCloseLong(handle);
    if (searchStatus == kAccessDenied) unreadable = true;
  }
  if (unreadable) {
    ReportUnreadable(walk, prefix, exclude);
    return false;
  }
  return foundNothing;
}

void WalkToken(DirectoryWalk& walk, std::string token) {
  bool exclude = false;
  if (!token.empty() && token.back() == kExclusionMark) {
    token.pop_back();
    exclude = true;
  }
  // The walk takes the tree as it stands: each directory is listed once for its files and its
  // subdirectories.
  KeepDirectoryListings(true);
  if (token.empty() || token.back() == ':' || token.back() == '\\') {
    WalkMask(walk, token + "*\\*.*", true, exclude);
  } else if (DirectoryExists(token)) {
    WalkMask(walk, token + "\\*\\*.*", true, exclude);
  } else {
    WalkMask(walk, token, false, exclude);
  }
  KeepDirectoryListings(false);
}

}  // namespace zelt
