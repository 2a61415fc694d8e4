// The Windows API for the Windows host files of fs/ and console/, and the conversions of their
// names: wide strings at every call, code page 852 inside the system.
#pragma once
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The system's own operations carry these names; the API is called by its wide names.
#undef CreateFile
#undef DeleteFile
#undef ReplaceFile

#include <optional>
#include <string>
#include <string_view>

namespace zelt {

// The wide form of a system path for the host's calls. A path too long for the plain form is
// made absolute and given the "\\?\" prefix, so that the host's limit is its own 32 767
// characters, not MAX_PATH. An empty path names the current directory.
std::wstring WidePath(std::string_view cp852Path);
// The wide text of code page 852 text, with nothing done to it.
std::wstring WideText(std::string_view cp852);
// The code page 852 form of a name from the host; empty when it has none.
std::optional<std::string> NarrowName(std::wstring_view wide);
// UTF-8, for messages that show a name as the host spells it.
std::string Utf8Name(std::wstring_view wide);

// A DOS error code for the last failed call.
int LastErrorCode();

// The DOS packed local date-time of a file time, and back ("through the system's own
// conversions": local time as the machine keeps it).
std::uint32_t DosTimeFromFileTime(const FILETIME& fileTime);
FILETIME FileTimeFromDosTime(std::uint32_t dosTime);

}  // namespace zelt
