/*
 * Carries names, error codes and file times between the system's DOS forms and those of the
 * Windows API. Names pass through the UTF-16 helpers, and WidePath alone also reshapes long paths.
 * Times go through local calendar fields, and a date that the other form cannot hold is replaced
 * by a fixed one instead of being reported.
 */
#include "fs/windows_api.h"

#include <cstdint>

#include "fs/utf16.h"

namespace zelt {
namespace {

constexpr std::size_t kPlainPathLimit = 240;  // below MAX_PATH, with room for a name in it

// wchar_t is 16 bits on Windows, so copying unit by unit keeps surrogate pairs intact.
std::wstring ToWide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

std::u16string ToU16(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

std::wstring WideText(std::string_view cp852) { return ToWide(Cp852ToUtf16(cp852)); }

std::wstring WidePath(std::string_view cp852Path) {
  std::wstring path = WideText(cp852Path);
  if (path.empty()) return L".";
  // A path that already has the prefix must not get it twice.
  if (path.starts_with(L"\\\\?\\")) return path;
  // A relative path counts with the current directory in front of it.
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  // This size counts the terminating null, so full paths of up to 238 characters stay as given.
  // Zero means the call failed, and the path is then left for the later call to judge.
  if (needed == 0 || needed < kPlainPathLimit) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  // On success the second call returns the length without the null, so a value of `needed` or more
  // means the buffer was too small.
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  // A network path gives up its two leading backslashes for the prefix: "\\srv\share\f" becomes
  // "\\?\UNC\srv\share\f".
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::optional<std::string> NarrowName(std::wstring_view wide) { return Utf16ToCp852(ToU16(wide)); }

std::string Utf8Name(std::wstring_view wide) { return Utf16ToUtf8(ToU16(wide)); }

int LastErrorCode() {
  const DWORD code = GetLastError();
  // A failure is never returned as 0, which would read as success.
  return code != 0 ? static_cast<int>(code) : ERROR_GEN_FAILURE;
}

// The local time of the date itself (its own daylight-saving rule), as the host shows it.
std::uint32_t DosTimeFromFileTime(const FILETIME& fileTime) {
  constexpr std::uint32_t kFirst = 0x00210000;  // 1980-01-01 00:00:00
  constexpr std::uint32_t kLast =               // 2107-12-31 23:59:58
      (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  SYSTEMTIME utc, local;
  if (!FileTimeToSystemTime(&fileTime, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    return kFirst;
  // The year has seven bits, 1980 to 1980 + 127 = 2107; outside years take the nearest end instead
  // of wrapping.
  if (local.wYear < 1980) return kFirst;
  if (local.wYear > 2107) return kLast;
  const std::uint32_t date =
      (std::uint32_t(local.wYear - 1980) << 9) | (std::uint32_t(local.wMonth) << 5) | local.wDay;
  const std::uint32_t time = (std::uint32_t(local.wHour) << 11) |
                             (std::uint32_t(local.wMinute) << 5) | (local.wSecond / 2u);
  // 2024-03-15 14:30:20 packs to 0x586F for the date and 0x73CA for the time. Seconds are stored
  // halved, so an odd second is rounded down.
  return (date << 16) | time;
}

FILETIME FileTimeFromDosTime(std::uint32_t dosTime) {
  const unsigned day = (dosTime >> 16) & 0x1F, month = (dosTime >> 21) & 0x0F;
  const unsigned year = (dosTime >> 25) + 1980;
  const unsigned second = (dosTime & 0x1F) * 2, minute = (dosTime >> 5) & 0x3F,
                 hour = (dosTime >> 11) & 0x1F;
  static constexpr unsigned kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The bit fields can hold months 0 and 13 to 15, so the month is tested before it indexes kDays.
  const bool real = month >= 1 && month <= 12 && day >= 1 &&
                    day <= (month == 2 && !leap ? 28 : kDays[month - 1]) && hour < 24 &&
                    minute < 60 && second < 60;
  // An impossible date becomes 1980-01-01 00:00:00 as a whole; a packed value of 0, with month 0,
  // ends up here.
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(real ? year : 1980);
  local.wMonth = static_cast<WORD>(real ? month : 1);
  local.wDay = static_cast<WORD>(real ? day : 1);
  if (real) {
    local.wHour = static_cast<WORD>(hour);
    local.wMinute = static_cast<WORD>(minute);
    local.wSecond = static_cast<WORD>(second);
  }
  SYSTEMTIME utc{};
  FILETIME result{};
  // If the zone conversion fails, the local fields are taken as UTC.
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc)) utc = local;
  SystemTimeToFileTime(&utc, &result);
  return result;
}

}  // namespace zelt
