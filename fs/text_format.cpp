#include "fs/text_format.h"

namespace zelt {
namespace {

// Two characters for a field value: tens and units; a tens digit of 0 shows as a blank when
// `blankZero`. Values beyond 99 cannot occur (fields are at most 7 bits after the year fold).
void AppendField(std::string& out, unsigned value, bool blankZero) {
  const unsigned tens = value / 10;
  out += (tens == 0 && blankZero) ? ' ' : static_cast<char>('0' + tens);
  out += static_cast<char>('0' + value % 10);
}

}  // namespace

std::string FormatDate(std::uint16_t dosDate) {
  unsigned year = (dosDate >> 9) + 80u;  // the whole seven-bit field
  while (year >= 100) year -= 100;
  std::string out;
  AppendField(out, dosDate & 0x1Fu, true);
  out += '-';
  AppendField(out, (dosDate >> 5) & 0x0Fu, false);
  out += '-';
  AppendField(out, year, false);
  return out;
}

std::string FormatTime(std::uint16_t dosTime) {
  std::string out;
  AppendField(out, dosTime >> 11, true);
  out += ':';
  AppendField(out, (dosTime >> 5) & 0x3Fu, false);
  return out;
}

// Strings carry no 255-character limit here; the callers keep stored names within the format.
void AppendString(std::string& destination, std::string_view source) { destination += source; }

std::string FillString(char c, std::uint8_t count) { return std::string(count, c); }

std::string UpperCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return out;
}

std::string_view PolishPlural(std::uint64_t count, std::string_view one, std::string_view few,
                              std::string_view many) {
  if (count == 1) return one;
  const auto units = count % 10u;
  const auto lastTwo = count % 100u;
  if (units >= 2 && units <= 4 && (lastTwo < 12 || lastTwo > 14)) return few;
  return many;
}

}  // namespace zelt
