/*
 * Checks the text made from packed dates and times, Polish plural endings, ASCII upper-casing and
 * two small string helpers. A date holds the years since 1980 in its top seven bits, then four
 * bits of month and five of day; a time holds five bits of hours and six of minutes above the
 * seconds, which are not printed.
 */
#include <gtest/gtest.h>

#include <string>

#include "fs/codepage.h"
#include "fs/text_format.h"

namespace zelt {
namespace {

// 0x26CF splits into 19, 6 and 15: 1980 + 19 gives 99.
TEST(TextFormat, DatesShowDayWithBlankMonthAndYearWithZero) {
  struct Case {
    std::uint16_t date;
    const char* text;
  };
  const Case cases[] = {
      {0x26CF, "15-06-99"},
      {0x2E65, " 5-03-03"},
      {0x0021, " 1-01-80"},
      {(16 << 9) | (7 << 5) | 31, "31-07-96"},
      {(44 << 9) | (2 << 5) | 29, "29-02-24"},
      {(127 << 9) | (12 << 5) | 31, "31-12-07"},  // 2107: the year field uses all seven bits
      {(15 << 5), " 0-15-80"},                    // beyond the calendar: printed as it is
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDate(c.date), c.text) << std::hex << c.date;
}

TEST(TextFormat, TimesShowHoursWithBlankAndMinutesWithZero) {
  EXPECT_EQ(FormatTime(0x63C0), "12:30");
  EXPECT_EQ(FormatTime(0x48A0), " 9:05");
  EXPECT_EQ(FormatTime(0), " 0:00");
  EXPECT_EQ(FormatTime((23 << 11) | (59 << 5) | 29), "23:59");
  // The largest values the two fields can hold are printed unchecked.
  EXPECT_EQ(FormatTime((31 << 11) | (63 << 5)), "31:63");
}

// Only 1 itself takes the first ending. A last digit of 2 to 4 takes the second, except after a
// tens digit of 1. Cut to 16 bits, 65538 would become 2 and wrongly take "i".
TEST(TextFormat, PolishPluralEndings) {
  struct Case {
    std::uint64_t count;
    const char* ending;
  };
  const Case cases[] = {{0, "ów"},     {1, ""},       {2, "i"},      {4, "i"},     {5, "ów"},
                        {12, "ów"},    {13, "ów"},    {21, "ów"},    {22, "i"},    {34, "i"},
                        {104, "i"},    {112, "ów"},   {114, "ów"},   {1001, "ów"}, {65534, "i"},
                        {65538, "ów"}, {100002, "i"}, {100012, "ów"}};  // no 16-bit wrap
  for (const Case& c : cases) EXPECT_EQ(PolishPlural(c.count, "", "i", "ów"), c.ending) << c.count;
}

TEST(TextFormat, UpperCopyChangesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCopy(Msg("Łódź")), Msg("ŁóDź"));
  EXPECT_EQ(UpperCopy(Msg("ąćęłńóśźż")), Msg("ąćęłńóśźż"));
  // The characters {, ` and @ lie directly beside the letter ranges, so a bound off by one would
  // change them.
  EXPECT_EQ(UpperCopy("az{`@AZ.09"), "AZ{`@AZ.09");
}

TEST(TextFormat, FillAndAppend) {
  EXPECT_EQ(FillString('-', 0), "");
  EXPECT_EQ(FillString('=', 255), std::string(255, '='));
  std::string destination = "DOCS\\";
  AppendString(destination, "A.TXT");
  EXPECT_EQ(destination, "DOCS\\A.TXT");
  AppendString(destination, "");
  EXPECT_EQ(destination, "DOCS\\A.TXT");
}

}  // namespace
}  // namespace zelt
