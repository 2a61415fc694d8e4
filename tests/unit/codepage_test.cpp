/*
 * Checks the conversions between UTF-8 and code page 852, and the printable form of a text. The
 * page's upper half is compared with iconv as an independent reference and then converted back, so
 * two bytes mapped to one character would show. Conversion to the page can fail and then gives an
 * empty optional.
 */
#include "fs/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace zelt {
namespace {

std::string IconvCp852ToUtf8(const std::string& in) {
  iconv_t cd = iconv_open("UTF-8", "CP852");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  // UTF-8 takes at most four bytes a character, so the output cannot run out of room. iconv counts
  // dstLeft down, and the unused rest is cut off below.
  std::string out(in.size() * 4, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  EXPECT_NE(iconv(cd, &src, &srcLeft, &dst, &dstLeft), static_cast<std::size_t>(-1));
  iconv_close(cd);
  out.resize(out.size() - dstLeft);
  return out;
}

TEST(CodePage, UpperHalfAgreesWithTheSystemConverter) {
  std::string all;
  for (int b = 0x80; b <= 0xFF; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Cp852ToUtf8(all), IconvCp852ToUtf8(all));
  EXPECT_EQ(Utf8ToCp852(Cp852ToUtf8(all)), all);
}

TEST(CodePage, PolishLettersRoundTrip) {
  const std::string polish = "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ";
  const auto cp = Utf8ToCp852(polish);
  ASSERT_TRUE(cp.has_value());
  // Each letter takes two bytes in UTF-8 and one in the page: 36 become 18.
  EXPECT_EQ(cp->size(), 18u);
  EXPECT_EQ(static_cast<unsigned char>((*cp)[0]), 0xA5);  // ą
  EXPECT_EQ(static_cast<unsigned char>((*cp)[3]), 0x88);  // ł
  EXPECT_EQ(Cp852ToUtf8(*cp), polish);
}

TEST(CodePage, RefusesWhatCannotBeStored) {
  // Stray and cut-off bytes, an overlong form, an encoded surrogate, and valid characters that the
  // page lacks.
  for (const char* bad : {"\xff", "\xc3", "\xc0\xaf", "\xe2\x82", "€", "日本", "\xed\xa0\x80"})
    EXPECT_FALSE(Utf8ToCp852(bad).has_value()) << bad;
  EXPECT_EQ(Utf8ToCp852("plain ASCII\t\r"), "plain ASCII\t\r");
}

TEST(CodePage, PrintableUtf8ShowsControlsAndBrokenBytesAsQuestionMarks) {
  struct Case {
    std::string in, shown;
  } cases[] = {
      {"zażółć.txt", "zażółć.txt"},
      {"a\x1b[2K\rb", "a?[2K?b"},
      {std::string("n\0x", 3), "n?x"},
      {"del\x7f", "del?"},
      {"csi\xc2\x9b"
       "2K",
       "csi?2K"},                        // U+009B, the one-character CSI
      {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},  // U+00A0 is printable
      {"lone\x9b"
       "2K",
       "lone?2K"},  // a byte that is no UTF-8
      {"cut\xc5", "cut?"},
      {"\xe2\x82\xac\xf0\x9f\x99\x82", "\xe2\x82\xac\xf0\x9f\x99\x82"},
  };
  // A control character gives one question mark however long its encoding: C2 9B becomes a single
  // one.
  for (const Case& c : cases) EXPECT_EQ(PrintableUtf8(c.in), c.shown) << c.in;
}

}  // namespace
}  // namespace zelt
