/*
 * Builds archives from strings with a one-byte count and little-endian numbers, and walks them
 * back into entries. Fields nest in an entry's body, and bodies in the archive, each level adding
 * its own length.
 */
#include "tests/e2e/archive_bytes.h"

namespace zelt::e2e {

std::string Counted(std::string_view text) {
  // The count is one byte, so the text may hold at most 255 bytes.
  return std::string(1, static_cast<char>(text.size())) + std::string(text);
}

std::string U16(std::uint16_t v) {
  // Low byte first: 0x1234 becomes 34 12.
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string U32(std::uint32_t v) {
  return U16(static_cast<std::uint16_t>(v)) + U16(static_cast<std::uint16_t>(v >> 16));
}

std::string Field(std::string_view tag, std::string_view value) {
  return Counted(tag) + Counted(value);
}

std::string Entry(std::string_view name, std::string_view type, std::string_view rest) {
  const std::string body = Counted("") + Counted(type) + std::string(rest);
  return Counted(name) + U32(static_cast<std::uint32_t>(body.size())) + body;
}

std::string FileFields(std::uint32_t size, std::uint8_t attr, std::uint32_t dosTime) {
  return Field("Size", U32(size)) + Field("MsAttr", std::string(1, static_cast<char>(attr))) +
         Field("MsTime", U32(dosTime));
}

std::string Archive(const std::vector<std::string>& entries, const std::string& label,
                    const std::string& stub) {
  std::string bytes = stub + "Zelm" + Counted(label);
  for (const auto& e : entries) bytes += e;
  // The zero byte stands where the next name's count would be and ends the walk in ReadEntries.
  return bytes + std::string(1, '\0') + "Zelm" + U32(static_cast<std::uint32_t>(stub.size()));
}

std::vector<std::pair<std::string, std::string>> ReadEntries(const std::string& archive,
                                                             std::size_t start) {
  std::vector<std::pair<std::string, std::string>> entries;
  const auto byte = [&archive](std::size_t at) { return static_cast<unsigned char>(archive[at]); };
  // Skips the four magic bytes unchecked, then the label.
  std::size_t at = start + 4;
  if (at >= archive.size()) return entries;
  at += 1 + byte(at);
  while (at < archive.size() && byte(at) != 0) {
    const std::size_t nameEnd = at + 1 + byte(at);
    if (nameEnd + 4 > archive.size()) break;
    const std::uint32_t length = byte(nameEnd) | byte(nameEnd + 1) << 8 | byte(nameEnd + 2) << 16 |
                                 static_cast<std::uint32_t>(byte(nameEnd + 3)) << 24;
    // The check above keeps this subtraction from wrapping below zero.
    if (length > archive.size() - nameEnd - 4) break;
    entries.emplace_back(archive.substr(at + 1, nameEnd - at - 1),
                         archive.substr(nameEnd + 4, length));
    at = nameEnd + 4 + length;
  }
  return entries;
}

}  // namespace zelt::e2e
