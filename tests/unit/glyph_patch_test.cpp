/*
 * Runs PatchPolishGlyphs on an emulated VGA adapter and compares the port accesses and the bytes
 * of font plane 2 with expectations written out by hand. A test fills the base letters in plane2,
 * takes a copy as the expected plane, edits that copy where marks belong, then patches and
 * compares. The copy must be taken before the patch, which changes plane2 in place. Small helpers
 * turn row bytes into pictures and back, so that a failure shows pixels. The last test uses random
 * fonts and checks where the patch writes, not what it draws.
 */
#include "console/glyph_patch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/host_video_adapter.h"
#include "tests/unit/emulated_vga.h"

namespace zelt {
namespace {

using test::EmulatedVga;
using test::PortAccess;

// Bytes set aside per character in plane 2, whatever the font height: row i of a code is at code *
// kSlot + i. In a 16-row font, rows 16 to 31 of a slot lie unused but still belong to that code.
constexpr std::uint32_t kSlot = 32;

// Glyph rows are drawn as 8 pixels, '#' for ink, bit 7 leftmost.
std::uint8_t RowByte(std::string_view picture) {
  // The first pixel ends up in bit 7 only if the picture has exactly 8 characters; a longer one
  // would lose its left end in the cast. "....##.." gives 0x0C.
  std::uint8_t value = 0;
  for (char pixel : picture) value = static_cast<std::uint8_t>(value << 1 | (pixel == '#'));
  return value;
}

// The inverse of RowByte for 8-pixel rows: 0x0C gives "....##..".
std::string RowPicture(std::uint8_t value) {
  std::string picture;
  for (int bit = 7; bit >= 0; --bit) picture += (value >> bit & 1) ? '#' : '.';
  return picture;
}

// Reads the first h rows of the slot only, so bytes below the font height never show up in a
// comparison made with it.
std::vector<std::string> SlotPicture(const EmulatedVga& vga, std::uint8_t code, int h) {
  std::vector<std::string> rows;
  for (int i = 0; i < h; ++i) rows.push_back(RowPicture(vga.plane2[code * kSlot + i]));
  return rows;
}

// Every change outside the first h rows of the 18 target slots is a fault; inside them the
// expected plane says what must be there.
void ExpectPlane(const std::vector<std::uint8_t>& actual,
                 const std::vector<std::uint8_t>& expected) {
  // Stops after 8 reports, so that a wholly misplaced plane does not flood the output. ADD_FAILURE
  // does not end the test. The loop runs over expected, so actual must be at least as long.
  int reported = 0;
  for (std::uint32_t i = 0; i < expected.size() && reported < 8; ++i) {
    if (actual[i] == expected[i]) continue;
    ++reported;
    ADD_FAILURE() << "font byte of code " << std::hex << i / kSlot << "h row " << std::dec
                  << i % kSlot << " is " << RowPicture(actual[i]) << ", expected "
                  << RowPicture(expected[i]);
  }
}

// The letters and the rows their marks must get on the test font below.
using Overlay = std::vector<std::pair<int, std::uint8_t>>;
// Pairs of row and whole row byte. The test letters have ink in rows 5 to 11, so the acute starts
// four rows above, in row 1, and row 4 stays blank between mark and letter.
const Overlay kAcute = {{1, 0x0C}, {2, 0x18}, {3, 0x30}};
// Two rows starting three above the top ink row: 5 - 3 = 2. Row 4 stays blank here too.
const Overlay kDot = {{2, 0x18}, {3, 0x18}};
// Placed from the rightmost pixel of the lowest ink row: row 11 holds 0x18, so that is column 4.
// Row 12 gets columns 2 and 3 (0x30), row 13 columns 1 and 2 (0x60), row 14 columns 2 to 4 (0x38).
const Overlay kOgonek = {{12, 0x30}, {13, 0x60}, {14, 0x38}};
// These bytes include the stem, since the test assigns them instead of merging them in. The middle
// of ink rows 5 to 11 is row 8. Row 6 gets columns 5 and 6, which is 0x06, and with the stem 0x18
// that makes 0x1E.
const Overlay kStrokeLower = {{6, 0x1E}, {7, 0x1C}, {8, 0x38}, {9, 0x78}};
// The same slash one column further right: row 6 gets columns 6 and 7, so 0x03 with the stem 0x18
// makes 0x1B.
const Overlay kStrokeUpper = {{6, 0x1B}, {7, 0x1E}, {8, 0x1C}, {9, 0x38}};

struct Letter {
  char base;
  std::uint8_t target;
  // Refers to one of the overlays above without copying it; they are namespace-scope constants and
  // so outlive the table.
  const Overlay& mark;
};

// 16 base letters serve 18 targets, because z and Z each appear twice, once with the acute and
// once with the dot.
const std::vector<Letter> kLetters = {
    {'a', 0xA5, kOgonek},      {'c', 0x86, kAcute}, {'e', 0xA9, kOgonek},
    {'l', 0x88, kStrokeLower}, {'n', 0xE4, kAcute}, {'o', 0xA2, kAcute},
    {'s', 0x98, kAcute},       {'z', 0xAB, kAcute}, {'z', 0xBE, kDot},
    {'A', 0xA4, kOgonek},      {'C', 0x8F, kAcute}, {'E', 0xA8, kOgonek},
    {'L', 0x9D, kStrokeUpper}, {'N', 0xE3, kAcute}, {'O', 0xE0, kAcute},
    {'S', 0x97, kAcute},       {'Z', 0x8D, kAcute}, {'Z', 0xBD, kDot},
};

TEST(PolishGlyphPatch, OpensPlaneTwoAndRestoresTheTextMapping) {
  const struct {
    bool colour;
    // The value the patch must read back from port 0x3CC. Its bit 0 decides the last write: set in
    // 0x67, which gives 0x0E06, and clear in 0x66, which gives 0x0A06.
    std::uint8_t miscOutput;
    std::uint16_t lastWrite;
  } cases[] = {{true, 0x67, 0x0E06}, {false, 0x66, 0x0A06}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour ? "colour" : "monochrome");
    EmulatedVga vga(c.colour, 16);
    PatchPolishGlyphs(vga);
    // A 16-bit write carries the register index in its low byte and the value in its high byte, so
    // 0x0402 sets index 2 to 4. The first five writes open plane 2 and the rest put the text
    // mapping back. The read of 0x3CC has to come before the last write, which depends on it.
    const std::vector<PortAccess> expected = {
        {PortAccess::kWrite16, 0x3C4, 0x0402},      {PortAccess::kWrite16, 0x3C4, 0x0704},
        {PortAccess::kWrite16, 0x3CE, 0x0204},      {PortAccess::kWrite16, 0x3CE, 0x0005},
        {PortAccess::kWrite16, 0x3CE, 0x0406},      {PortAccess::kWrite16, 0x3C4, 0x0302},
        {PortAccess::kWrite16, 0x3C4, 0x0304},      {PortAccess::kWrite16, 0x3CE, 0x0004},
        {PortAccess::kWrite16, 0x3CE, 0x1005},      {PortAccess::kRead8, 0x3CC, c.miscOutput},
        {PortAccess::kWrite16, 0x3CE, c.lastWrite},
    };
    // Compares the whole log in order, so an extra, missing or swapped access fails.
    EXPECT_EQ(vga.log, expected);
    // Without this, the stray count below would also be zero for a patch that never touched the
    // font.
    EXPECT_GT(vga.fontAccesses, 0);
    EXPECT_EQ(vga.strayFontAccesses, 0) << "font touched while plane 2 was not mapped";
  }
}

TEST(PolishGlyphPatch, EachTargetGetsItsBaseLetterWithItsMarkAndNothingElseChanges) {
  EmulatedVga vga(true, 16);
  // Distinct base letters: the letter's own code in row 5, a stem of 18h in rows 6 to 11.
  for (const Letter& letter : kLetters) {
    const std::uint32_t slot = static_cast<std::uint8_t>(letter.base) * kSlot;
    for (int i = 0; i < 16; ++i) vga.plane2[slot + i] = 0;
    // The code differs from letter to letter, so a copy taken from the wrong base shows up in row
    // 5. It is nonzero for all of them, which makes row 5 the top ink row the overlays rely on.
    vga.plane2[slot + 5] = static_cast<std::uint8_t>(letter.base);
    for (int i = 6; i <= 11; ++i) vga.plane2[slot + i] = 0x18;
  }
  // Starting from the whole plane before the patch makes any change outside the edits below count
  // as a failure, including one to a base letter.
  std::vector<std::uint8_t> expected = vga.plane2;
  for (const Letter& letter : kLetters) {
    const std::uint32_t from = static_cast<std::uint8_t>(letter.base) * kSlot;
    const std::uint32_t to = letter.target * kSlot;
    for (int i = 0; i < 16; ++i) expected[to + i] = vga.plane2[from + i];
    // Must follow the plain copy of the letter, because it replaces whole rows of it.
    for (const auto& [row, value] : letter.mark) expected[to + row] = value;
  }
  PatchPolishGlyphs(vga);
  ExpectPlane(vga.plane2, expected);
}

TEST(PolishGlyphPatch, LeavesTheAdapterAloneWithoutATextFontToPatch) {
  const struct {
    const char* name;
    // Bit 0 set means a graphics mode, as in 0x01 and 0x41. An empty value stands for an adapter
    // that cannot be read.
    std::optional<std::uint8_t> modeControl;
    // Usable heights run from 1 to kSlot, so 0 and 33 are the nearest values outside on either
    // side.
    std::uint16_t height;
  } cases[] = {
      {"graphics mode", 0x01, 16},
      {"256-colour graphics mode", 0x41, 16},
      {"no adapter", std::nullopt, 16},
      {"no character height", 0x0C, 0},
      {"height beyond a glyph slot", 0x0C, 33},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmulatedVga vga(true, c.height);
    vga.modeControl = c.modeControl;
    const std::vector<std::uint8_t> before = vga.plane2;
    PatchPolishGlyphs(vga);
    // An unchanged plane alone would not be enough: the patch has to turn back before it records
    // any port access or touches the font.
    EXPECT_TRUE(vga.log.empty());
    EXPECT_EQ(vga.fontAccesses, 0);
    EXPECT_EQ(vga.plane2, before);
  }
  std::uint8_t value = 0;
  EXPECT_FALSE(HostVideoAdapter().ReadModeControl(value)) << "a POSIX host has no adapter";
}

// Each row: the base glyph, a blank, and the target glyph after the patch.
struct GlyphCase {
  const char* name;
  char base;
  std::uint8_t target;
  // The number of rows is also the font height of the case. Each string needs 17 characters: 8 for
  // the base, a separator, 8 for the target.
  std::vector<const char*> rows;
};

// The cases step through the room a mark can have. An acute takes three rows when the letter
// starts in row 4 or lower, otherwise rows 0 and 1; ink in row 0 first moves to row 1, replacing
// what was there. A stroke needs ink in its middle row, two rows above that and one below. With
// ink in rows 1 and 5 the middle is 2 + (5 - 1 - 1) / 2 = 3, which is blank, so the letter is
// copied without a mark.
const std::vector<GlyphCase> kGlyphCases = {
    {"acute high above o, 8x16",
     'o',
     0xA2,
     {"........ ........", "........ ....##..", "........ ...##...", "........ ..##....",
      "........ ........", ".#####.. .#####..", "##...##. ##...##.", "##...##. ##...##.",
      "##...##. ##...##.", "##...##. ##...##.", "##...##. ##...##.", ".#####.. .#####..",
      "........ ........", "........ ........", "........ ........", "........ ........"}},
    {"acute with exactly four rows above",
     'c',
     0x86,
     {"........ ....##..", "........ ...##...", "........ ..##....", "........ ........",
      ".####... .####...", "##..##.. ##..##..", "##...... ##......", "##..##.. ##..##..",
      ".####... .####...", "........ ........"}},
    {"acute set into the first ink row 1",
     'n',
     0xE4,
     {"........ ....##..", "##...##. ##.####.", "###..##. ###..##.", "####.##. ####.##.",
      "##.####. ##.####.", "##..###. ##..###.", "##...##. ##...##.", "........ ........"}},
    {"acute in rows 0 and 1 over a letter from row 3",
     'S',
     0x97,
     {"........ ....##..", "........ ...##...", "........ ........", ".#####.. .#####..",
      "##...... ##......"}},
    {"acute on an 8x8 capital with ink in row 0",
     'N',
     0xE3,
     {"##...##. ....##..", "###..##. ##.####.", "####.##. ####.##.", "##.####. ##.####.",
      "##..###. ##..###.", "##...##. ##...##.", "##...##. ##...##.", "........ ........"}},
    {"dot above z, 8x16",
     'z',
     0xBE,
     {"........ ........", "........ ........", "........ ...##...", "........ ...##...",
      "........ ........", "#######. #######.", "#...##.. #...##..", "...##... ...##...",
      "..##.... ..##....", ".##..... .##.....", "##...#.. ##...#..", "#######. #######.",
      "........ ........", "........ ........", "........ ........", "........ ........"}},
    {"dot in row 0 over a letter from row 2",
     'z',
     0xBE,
     {"........ ...##...", "........ ........", "######.. ######..", "...##... ...##...",
      "..##.... ..##....", ".##..... .##.....", "######.. ######..", "........ ........"}},
    {"dot in row 0 over a letter from row 1",
     'z',
     0xBE,
     {"........ ...##...", "####.... ####....", "..##.... ..##....", "####.... ####...."}},
    {"dot on an 8x8 capital with ink in row 0",
     'Z',
     0xBD,
     {"#######. ...##...", "##...##. #######.", "#...##.. #...##..", "...##... ...##...",
      "..##..#. ..##..#.", ".##..##. .##..##.", "#######. #######.", "........ ........"}},
    {"ogonek below a, 8x16",
     'a',
     0xA5,
     {"........ ........", "........ ........", "........ ........", "........ ........",
      "........ ........", ".####... .####...", "....##.. ....##..", ".#####.. .#####..",
      "##..##.. ##..##..", "##..##.. ##..##..", "##..##.. ##..##..", ".###.##. .###.##.",
      "........ ....##..", "........ ...##...", "........ ....###.", "........ ........"}},
    {"ogonek with exactly three rows below",
     'e',
     0xA9,
     {"........ ........", ".####... .####...", "##..##.. ##..##..", "######.. ######..",
      ".####... .####...", "........ ..##....", "........ .##.....", "........ ..###..."}},
    {"ogonek squeezed into two rows",
     'e',
     0xA9,
     {"........ ........", "........ ........", ".####... .####...", "##..##.. ##..##..",
      "######.. ######..", ".####... .####...", "........ ..##....", "........ ...##..."}},
    {"ogonek in the one blank row from the rightmost column",
     'A',
     0xA4,
     {"........ ........", "...##... ...##...", "..####.. ..####..", ".##..##. .##..##.",
      "##....## ##....##", "######## ########", "##....## ##....##", "........ .....##."}},
    {"ogonek with ink in the last row",
     'E',
     0xA8,
     {"........ ........", "######.. ######..", ".##...#. .##...#.", ".##.#... .##.#...",
      ".####... .####...", ".##.#... .##.#...", ".##...#. ######..", "######.. .....##."}},
    {"stroke through l, 8x16",
     'l',
     0x88,
     {"........ ........", "........ ........", "..###... ..###...", "...##... ...##...",
      "...##... ...##...", "...##... ...####.", "...##... ...###..", "...##... ..###...",
      "...##... .####...", "...##... ...##...", "...##... ...##...", "..####.. ..####..",
      "........ ........", "........ ........", "........ ........", "........ ........"}},
    {"stroke through L, 8x14",
     'L',
     0x9D,
     {"........ ........", "........ ........", "####.... ####....", ".##..... .##.....",
      ".##..... .##.##..", ".##..... .####...", ".##..... .###....", ".##..... ###.....",
      ".##..... .##.....", ".##...#. .##...#.", "#######. #######.", "........ ........",
      "........ ........", "........ ........"}},
    {"stroke across a single ink row",
     'l',
     0x88,
     {"........ ........", "........ .....##.", "........ ...###..", "...##... ..###...",
      "........ .##.....", "........ ........"}},
    {"no stroke when the middle row is blank",
     'l',
     0x88,
     {"........ ........", "...##... ...##...", "........ ........", "........ ........",
      "........ ........", "...##... ...##..."}},
    {"no stroke above row 0",
     'l',
     0x88,
     {"...##... ...##...", "...##... ...##...", "........ ........", "........ ........"}},
    {"no stroke below the last row",
     'L',
     0x9D,
     {"........ ........", "........ ........", ".##..... .##.....", "######.. ######.."}},
};

TEST(PolishGlyphPatch, DrawsEachMarkAsTheRoomAroundTheLetterAllows) {
  for (const GlyphCase& c : kGlyphCases) {
    SCOPED_TRACE(c.name);
    const int h = static_cast<int>(c.rows.size());
    EmulatedVga vga(true, static_cast<std::uint16_t>(h));
    std::vector<std::string> expected;
    for (int i = 0; i < h; ++i) {
      const std::string_view row = c.rows[i];
      // Only this base letter is set up; the other targets are patched as well but not compared.
      vga.plane2[static_cast<std::uint8_t>(c.base) * kSlot + i] = RowByte(row.substr(0, 8));
      // Index 8 is the separator, so the target picture starts at 9.
      expected.emplace_back(row.substr(9, 8));
    }
    PatchPolishGlyphs(vga);
    EXPECT_EQ(SlotPicture(vga, c.target, h), expected);
  }
}

TEST(PolishGlyphPatch, LeavesTheCopyAsItIsWhenNoMarkFits) {
  const struct {
    const char* name;
    std::uint16_t height;
    // A blank letter has no ink row to place a mark from. At height 1 there is ink, but no second
    // row to move it to or to draw in.
    std::uint8_t inkRow0;  // the base glyphs' row 0; all other rows blank
  } cases[] = {{"blank base glyphs", 16, 0x00}, {"a font one row high", 1, 0x3C}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmulatedVga vga(true, c.height);
    for (const Letter& letter : kLetters) {
      const std::uint32_t slot = static_cast<std::uint8_t>(letter.base) * kSlot;
      for (int i = 0; i < c.height; ++i) vga.plane2[slot + i] = i == 0 ? c.inkRow0 : 0;
    }
    // The target must still receive its base letter's rows; only the mark is left out.
    std::vector<std::uint8_t> expected = vga.plane2;
    for (const Letter& letter : kLetters)
      for (int i = 0; i < c.height; ++i)
        expected[letter.target * kSlot + i] =
            vga.plane2[static_cast<std::uint8_t>(letter.base) * kSlot + i];
    PatchPolishGlyphs(vga);
    ExpectPlane(vga.plane2, expected);
  }
}

// Whatever the glyphs look like, only the first h rows of the target slots may change, and
// the font is touched only while plane 2 is mapped.
TEST(PolishGlyphPatch, NeverWritesOutsideTheTargetRowsAtAnyHeight) {
  // A fixed seed gives the same fonts on every run, so a failure can be repeated.
  std::mt19937 random(852);
  for (int sparse = 0; sparse <= 1; ++sparse) {
    for (std::uint16_t h = 1; h <= kSlot; ++h) {
      SCOPED_TRACE(testing::Message() << (sparse ? "sparse" : "dense") << " font, h=" << h);
      EmulatedVga vga(true, h);
      for (std::uint8_t& byte : vga.plane2) {
        const auto value = static_cast<std::uint8_t>(random());
        // The sparse font blanks about three bytes in four, giving letters with gaps and blank
        // edges, while the dense one has ink in nearly every row. The value is drawn beforehand,
        // so the order of the random draws is fixed.
        byte = sparse && random() % 4 != 0 ? 0 : value;
      }
      // One flag per plane byte, set where a change is permitted: 18 bytes at height 1, and 18 *
      // 32 = 576 at height 32.
      std::vector<std::uint8_t> allowed(EmulatedVga::kPlaneBytes, 0);
      for (const Letter& letter : kLetters)
        for (int i = 0; i < h; ++i) allowed[letter.target * kSlot + i] = 1;
      const std::vector<std::uint8_t> before = vga.plane2;
      PatchPolishGlyphs(vga);
      std::vector<std::uint8_t> expected = before;
      // Taking the patched bytes where a change is allowed makes them equal by construction, so
      // ExpectPlane can only report writes elsewhere. Whether the marks themselves are right is
      // not judged here.
      for (std::uint32_t i = 0; i < expected.size(); ++i)
        if (allowed[i]) expected[i] = vga.plane2[i];
      ExpectPlane(vga.plane2, expected);
      EXPECT_EQ(vga.strayFontAccesses, 0);
    }
  }
}

}  // namespace
}  // namespace zelt
