#include "tests/e2e/archive_bytes.h"

namespace zelt::e2e {

std::string Counted(std::string_view text) {
  return std::string(1, static_cast<char>(text.size())) + std::string(text);
}

std::string U16(std::uint16_t v) {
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
  return bytes + std::string(1, '\0') + "Zelm" + U32(static_cast<std::uint32_t>(stub.size()));
}

}  // namespace zelt::e2e
