// The directory search by long names (or, with option /l, by the classic 8.3 rules).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zelt {

// One item of a directory search.
struct LongFindData {
  std::uint8_t attributes = 0;  // DOS attribute byte; 10h for a directory
  std::uint32_t dateTime = 0;   // DOS packed date-time
  std::int64_t size = 0;        // the whole size (the walker refuses 2^31 and more)
  std::string longName;         // code page 852; empty when the host name has no faithful form
  std::string hostName;         // the name as the host spells it (UTF-8), for messages
  bool nameAllowed = true;      // false: not valid UTF-8, outside code page 852, holds '\' or a
                                // control character
  bool broken = false;          // a symbolic link whose target cannot be reached (a file search
                                // reports it, with attributes 0, so that it is not passed over)
};

// 0 when an item was delivered, otherwise a DOS-style code: 18 no more items, 3 no such
// directory, 5 the directory (or what it holds) cannot be read. A search that could read only
// part of its directory delivers what it could and then ends with 5 instead of 18.
extern std::uint16_t searchStatus;
constexpr std::uint16_t kNoMoreItems = 18;
constexpr std::uint16_t kPathNotFound = 3;
constexpr std::uint16_t kAccessDenied = 5;

// `attributeSet` as the DOS search takes it: 10h includes directories (and then only they are
// of interest to the caller), 06h finds files only. `classic` selects the 8.3 search (option /l):
// only valid 8.3 names, matched by the 8.3 rules; otherwise the long-name rules. Names come in
// byte order; symbolic links to directories are never reported as directories.
void FindFirstLong(std::string_view mask, std::uint16_t attributeSet, bool classic,
                   std::uint16_t& handle, LongFindData& item);
void FindNextLong(std::uint16_t handle, LongFindData& item);
void FindCloseLong(std::uint16_t handle);

// While on, a search of the directory that the search before it read takes that reading, and
// each name's status as far as it was looked at, instead of reading them again: the walker
// searches each directory twice (its files, then its subdirectories) and so lists and examines
// every name once. Only for a walk, which takes the tree as it stands; off by default and when
// turned off.
void KeepDirectoryListings(bool keep);

}  // namespace zelt
