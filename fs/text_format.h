// Small text helpers on code page 852 strings.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zelt {

std::string FormatDate(std::uint16_t dosDate);  // "DD-MM-YY", day with a blank for a leading 0
std::string FormatTime(std::uint16_t dosTime);  // "HH:MM", hours with a blank for a leading 0
void AppendString(std::string& destination, std::string_view source);
std::string FillString(char c, std::uint8_t count);
std::string UpperCopy(std::string_view text);  // a-z only
std::string_view PolishPlural(std::uint64_t count, std::string_view one, std::string_view few,
                              std::string_view many);

}  // namespace zelt
