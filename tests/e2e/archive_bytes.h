// Archives written byte by byte, for tests that must not depend on the packer.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelt::e2e {

std::string Counted(std::string_view text);
std::string U16(std::uint16_t v);
std::string U32(std::uint32_t v);
std::string Field(std::string_view tag, std::string_view value);

// One entry: name, body length, reserved string, type tag, then `rest` (fields and payload).
std::string Entry(std::string_view name, std::string_view type, std::string_view rest);
// The fields of a file entry: Size, MsAttr, MsTime.
std::string FileFields(std::uint32_t size, std::uint8_t attr, std::uint32_t dosTime);
// Start magic, label, the entries and the trailer for an archive behind `stub`.
std::string Archive(const std::vector<std::string>& entries, const std::string& label = "",
                    const std::string& stub = "");

// The (name, body) pairs of the archive whose start magic lies at `start`, in their order; the
// walk stops at the end mark, or where a record would run past the bytes.
std::vector<std::pair<std::string, std::string>> ReadEntries(const std::string& archive,
                                                             std::size_t start = 0);

inline const std::string kLz0 = std::string("LZ\0\x08\x10\x08\0\x10", 8);
inline const std::string kRle = std::string("RLE\0\x08\x08", 6);
// 15 June 1999 12:30:00 in the packed date-time form.
inline constexpr std::uint32_t kJune1999 = 0x26CF63C0;

}  // namespace zelt::e2e
