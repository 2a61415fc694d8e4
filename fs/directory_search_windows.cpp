// Directory search on Windows: the whole directory is read at find-first with FindFirstFileExW,
// filtered by the mask and sorted by the UTF-8 bytes of the names (the order of the POSIX host),
// so the same tree always gives the same archive. Masks match ASCII-folded, as the disk compares
// names.
#include "fs/directory_search.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fs/codepage.h"
#include "fs/directory_search_host.h"
#include "fs/file.h"
#include "fs/long_names.h"
#include "fs/path_parts.h"
#include "fs/platform.h"
#include "fs/search_masks.h"
#include "fs/windows_api.h"

namespace zelt {

namespace {

constexpr DWORD kDosBits = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

struct Found {
  std::wstring wide;
  std::string utf8;
  WIN32_FIND_DATAW data;
};

std::string FoldAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return text;
}

// A name is stored faithfully only when it converts to code page 852 and holds no control
// character.
bool NameAllowed(const std::wstring& wide, std::string& cp852) {
  for (wchar_t c : wide)
    if (c < 0x20 || c == 0x7F) return false;
  auto converted = NarrowName(wide);
  if (!converted) return false;
  cp852 = std::move(*converted);
  return true;
}

// A link to a file is described by the file it points to; a link that points nowhere is an item
// marked broken for a file search; a link to a directory is nothing.
bool FollowLink(const std::wstring& path, const WIN32_FIND_DATAW& data, bool withDirectories,
                LongFindData& item) {
  const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    if (withDirectories) return false;
    item.broken = true;
    item.attributes = 0;
    item.size = 0;
    item.dateTime = DosTimeFromFileTime(data.ftLastWriteTime);
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(handle, &info) &&
                  !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(handle);
  if (!ok) return false;
  item.attributes = static_cast<std::uint8_t>(info.dwFileAttributes & kDosBits);
  item.size = (std::int64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  item.dateTime = DosTimeFromFileTime(info.ftLastWriteTime);
  return true;
}

// Fills `item`; false for what the search never reports: links to directories, links that
// point nowhere, devices.
bool Describe(const std::wstring& directory, const Found& found, bool withDirectories,
              LongFindData& item) {
  const DWORD attributes = found.data.dwFileAttributes;
  const bool directoryItem = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    if (directoryItem) return false;  // never entered, so no walk can loop
    return FollowLink(directory + found.wide, found.data, withDirectories, item);
  }
  if (attributes & FILE_ATTRIBUTE_DEVICE) return false;
  if (directoryItem) {
    if (!withDirectories) return false;
    item.attributes = static_cast<std::uint8_t>(kAttrDirectory | (attributes & kDosBits));
    item.size = 0;
  } else {
    item.attributes = static_cast<std::uint8_t>(attributes & kDosBits);
    item.size = (std::int64_t(found.data.nFileSizeHigh) << 32) | found.data.nFileSizeLow;
  }
  item.dateTime = DosTimeFromFileTime(found.data.ftLastWriteTime);
  return true;
}

}  // namespace

// In byte order of the UTF-8 names.
std::vector<LongFindData> HostCollect(std::string_view mask, std::uint16_t attributeSet,
                                      bool classic, std::uint16_t& endStatus) {
  std::vector<LongFindData> found;
  endStatus = kNoMoreItems;
  const std::wstring pattern = WidePath(DirPart(mask) + "*");
  WIN32_FIND_DATAW data;
  const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    endStatus = error == ERROR_FILE_NOT_FOUND                               ? kNoMoreItems
                : error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY ? kPathNotFound
                                                                            : kAccessDenied;
    return found;
  }
  std::vector<Found> names;
  do {
    const std::wstring_view name(data.cFileName);
    if (name == L"." || name == L"..") continue;
    names.push_back({std::wstring(name), Utf8Name(name), data});
  } while (FindNextFileW(search, &data));
  if (GetLastError() != ERROR_NO_MORE_FILES) endStatus = kAccessDenied;  // read in part only
  FindClose(search);
  std::sort(names.begin(), names.end(),
            [](const Found& a, const Found& b) { return a.utf8 < b.utf8; });

  const std::string nameMask = NamePart(mask);
  const std::string nameMaskUtf8 = FoldAscii(Cp852ToUtf8(nameMask));
  const bool withDirectories = (attributeSet & kAttrDirectory) != 0;
  const std::wstring prefix = DirPart(mask).empty() ? std::wstring() : WidePath(DirPart(mask));
  for (Found& name : names) {
    LongFindData item;
    item.nameAllowed = NameAllowed(name.wide, item.longName);
    // The 8.3 search knows only 8.3 names; a name without a faithful form is none.
    if (classic ? !(item.nameAllowed && IsValidShortName(item.longName) &&
                    ShortNameMatches(nameMask, item.longName))
                : !LongNameMatches(nameMaskUtf8, FoldAscii(name.utf8)))
      continue;
    std::wstring place = prefix;
    if (!place.empty() && place.back() != L'\\' && place.back() != L':') place += L'\\';
    if (!Describe(place, name, withDirectories, item)) continue;
    item.hostName = std::move(name.utf8);
    found.push_back(std::move(item));
  }
  return found;
}

// Reading a directory again costs the host little next to what a POSIX directory walk saves by
// keeping it, so every search here reads its directory.
void KeepDirectoryListings(bool) {}

}  // namespace zelt
