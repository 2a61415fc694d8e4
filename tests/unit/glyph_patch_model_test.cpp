// The glyph patch checked against a second, independent model of what font plane 2 must hold
// afterwards, pixel by pixel, on fonts of every height from 1 to 32 rows whose letters put their
// ink anywhere (touching the top row, the bottom row, one row only, none at all). The model
// works on a grid of pixels, not on row bytes, and is written from the description of the marks
// alone. It also judges the two register tests from every value they can read, not just the
// usual ones.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/glyph_patch.h"
#include "tests/unit/emulated_vga.h"

namespace zelt {
namespace {

using test::EmulatedVga;
using test::PortAccess;

constexpr int kSlot = 32;
constexpr int kColumns = 8;

// One glyph as pixels: ink[row][column], column 0 leftmost.
using Grid = std::vector<std::array<bool, kColumns>>;

Grid ToGrid(const std::vector<std::uint8_t>& plane, int code, int h) {
  Grid grid(h);
  for (int row = 0; row < h; ++row)
    for (int column = 0; column < kColumns; ++column)
      grid[row][column] = (plane[code * kSlot + row] >> (7 - column) & 1) != 0;
  return grid;
}

bool RowHasInk(const Grid& g, int row) {
  for (bool pixel : g[row])
    if (pixel) return true;
  return false;
}

// The rightmost inked column of a row, or -1.
int RightmostInk(const Grid& g, int row) {
  for (int column = kColumns - 1; column >= 0; --column)
    if (g[row][column]) return column;
  return -1;
}

int Top(const Grid& g) {
  for (int row = 0; row < static_cast<int>(g.size()); ++row)
    if (RowHasInk(g, row)) return row;
  return -1;
}

int Bottom(const Grid& g) {
  for (int row = static_cast<int>(g.size()) - 1; row >= 0; --row)
    if (RowHasInk(g, row)) return row;
  return -1;
}

// Inks the listed columns of a row; columns beyond either edge are lost.
void Ink(Grid& g, int row, std::initializer_list<int> columns) {
  for (int column : columns)
    if (column >= 0 && column < kColumns) g[row][column] = true;
}

void Blank(Grid& g, int row) { g[row].fill(false); }

// Each mark returns false when a row it needs lies outside the glyph or the glyph has no ink
// where the mark is placed from; the patch must then leave the copy as it is. Positions are
// columns: r is the rightmost inked column of the row a mark is placed from.

bool Ogonek(Grid& g) {
  const int h = static_cast<int>(g.size());
  const int b = Bottom(g);
  if (b < 0) return false;
  // In the last row or the one row left below the letter: two pixels, the left one under the
  // reference row's rightmost pixel, or columns 5 and 6 when that pixel is in the last column.
  const auto lastRow = [&](int reference) {
    const int r = RightmostInk(g, reference);
    Blank(g, h - 1);
    if (r < kColumns - 1) {
      Ink(g, h - 1, {r, r + 1});
    } else {
      Ink(g, h - 1, {5, 6});
    }
  };
  if (b == h - 1) {
    if (h < 2) return false;
    g[h - 2] = g[h - 1];  // no room below: the lowest row moves up one
    lastRow(h - 2);
  } else if (b == h - 2) {
    lastRow(h - 2);
  } else if (b == h - 3) {
    const int r = RightmostInk(g, b);
    Blank(g, h - 2);
    Ink(g, h - 2, {r - 2, r - 1});
    Blank(g, h - 1);
    Ink(g, h - 1, {r - 1, r});
  } else {
    const int r = RightmostInk(g, b);
    Blank(g, b + 1);
    Ink(g, b + 1, {r - 2, r - 1});
    Blank(g, b + 2);
    Ink(g, b + 2, {r - 3, r - 2});
    Blank(g, b + 3);
    Ink(g, b + 3, {r - 2, r - 1, r});
  }
  return true;
}

// Three steps up to the right, a blank row above the letter when there is room for it.
bool Acute(Grid& g) {
  const int h = static_cast<int>(g.size());
  const int t = Top(g);
  if (t < 0) return false;
  if (t >= 4) {
    Ink(g, t - 4, {4, 5});
    Ink(g, t - 3, {3, 4});
    Ink(g, t - 2, {2, 3});
    return true;
  }
  if (t == 0) {
    if (h < 2) return false;
    g[1] = g[0];
    Blank(g, 0);
  }
  Ink(g, 0, {4, 5});
  Ink(g, 1, {3, 4});
  return true;
}

bool DotAbove(Grid& g) {
  const int h = static_cast<int>(g.size());
  const int t = Top(g);
  if (t < 0) return false;
  int first = 0;
  int rows = 1;
  if (t >= 3) {
    first = t - 3;
    rows = 2;
  } else if (t == 0) {
    if (h < 2) return false;
    g[1] = g[0];
  }
  for (int row = first; row < first + rows; ++row) {
    Blank(g, row);
    Ink(g, row, {3, 4});
  }
  return true;
}

// The slash through the middle ink row m, from the upper right to the lower left; the capital's
// lies one column further right.
bool Stroke(Grid& g, bool capital) {
  const int h = static_cast<int>(g.size());
  const int t = Top(g);
  if (t < 0) return false;
  const int b = Bottom(g);
  // t + 1 + floor((b - t - 1) / 2): for a single ink row that is t itself.
  const int m = b == t ? t : t + 1 + (b - t - 1) / 2;
  if (!RowHasInk(g, m) || m < 2 || m + 1 >= h) return false;
  const int r = RightmostInk(g, m) + (capital ? 1 : 0);
  Ink(g, m - 2, {r + 1, r + 2});
  Ink(g, m - 1, {r - 1, r, r + 1});
  Ink(g, m, {r - 2, r - 1, r});
  Ink(g, m + 1, {r - 3, r - 2});
  return true;
}

struct ModelLetter {
  char base;
  int target;
  char mark;  // 'o'gonek, 'a'cute, 'd'ot, 's'troke, 'S'troke of a capital
};

// The code page 852 positions of the Polish letters.
constexpr std::array<ModelLetter, 18> kModelLetters{{
    {'a', 0xA5, 'o'},
    {'c', 0x86, 'a'},
    {'e', 0xA9, 'o'},
    {'l', 0x88, 's'},
    {'n', 0xE4, 'a'},
    {'o', 0xA2, 'a'},
    {'s', 0x98, 'a'},
    {'z', 0xAB, 'a'},
    {'z', 0xBE, 'd'},
    {'A', 0xA4, 'o'},
    {'C', 0x8F, 'a'},
    {'E', 0xA8, 'o'},
    {'L', 0x9D, 'S'},
    {'N', 0xE3, 'a'},
    {'O', 0xE0, 'a'},
    {'S', 0x97, 'a'},
    {'Z', 0x8D, 'a'},
    {'Z', 0xBD, 'd'},
}};

// What plane 2 must hold after the patch of a font of height h.
std::vector<std::uint8_t> ModelPlane(const std::vector<std::uint8_t>& before, int h) {
  std::vector<std::uint8_t> after = before;
  for (const ModelLetter& letter : kModelLetters) {
    const Grid copy = ToGrid(before, static_cast<unsigned char>(letter.base), h);
    Grid g = copy;
    bool drawn = false;
    switch (letter.mark) {
      case 'o':
        drawn = Ogonek(g);
        break;
      case 'a':
        drawn = Acute(g);
        break;
      case 'd':
        drawn = DotAbove(g);
        break;
      default:
        drawn = Stroke(g, letter.mark == 'S');
        break;
    }
    if (!drawn) g = copy;
    for (int row = 0; row < h; ++row) {
      std::uint8_t value = 0;
      for (int column = 0; column < kColumns; ++column)
        value = static_cast<std::uint8_t>(value << 1 | (g[row][column] ? 1 : 0));
      after[letter.target * kSlot + row] = value;
    }
  }
  return after;
}

// Every differing pixel, named by character code, row and column.
std::string PixelDifferences(const std::vector<std::uint8_t>& actual,
                             const std::vector<std::uint8_t>& expected) {
  std::ostringstream out;
  int reported = 0;
  for (std::size_t i = 0; i < expected.size() && reported < 12; ++i) {
    const int diff = actual[i] ^ expected[i];
    for (int column = 0; column < kColumns && reported < 12; ++column) {
      if ((diff >> (7 - column) & 1) == 0) continue;
      ++reported;
      out << " code " << std::hex << i / kSlot << std::dec << "h row " << i % kSlot << " column "
          << column << (expected[i] >> (7 - column) & 1 ? " lost" : " left over") << ";";
    }
  }
  return out.str();
}

// A letter whose ink lies in rows [top, bottom] (none when top < 0), random within them but
// with ink in both, so that every case of every mark is met: ink in the first or the last row,
// one ink row, blank rows inside the letter.
void RandomLetter(std::vector<std::uint8_t>& plane, int code, int h, std::mt19937& random) {
  // The rows below h are not the letter's and must stay as they are.
  for (int row = h; row < kSlot; ++row)
    plane[code * kSlot + row] = static_cast<std::uint8_t>(random());
  const int top = static_cast<int>(random() % (h + 1)) - 1;
  const int bottom = top < 0 ? -1 : top + static_cast<int>(random() % (h - top));
  for (int row = 0; row < h; ++row) {
    std::uint8_t value = 0;
    if (row >= top && row <= bottom) {
      value = static_cast<std::uint8_t>(random());
      if (random() % 4 == 0) value = 0;  // a gap inside the letter
      if ((row == top || row == bottom) && value == 0)
        value = static_cast<std::uint8_t>(1u << random() % 8);
    }
    plane[code * kSlot + row] = value;
  }
}

TEST(PolishGlyphPatchModel, EveryPixelAgreesWithAnIndependentModelAtEveryHeight) {
  std::mt19937 random(1852);
  for (int h = 1; h <= kSlot; ++h) {
    for (int round = 0; round < 60; ++round) {
      EmulatedVga vga(true, static_cast<std::uint16_t>(h));
      for (const ModelLetter& letter : kModelLetters)
        RandomLetter(vga.plane2, static_cast<unsigned char>(letter.base), h, random);
      const std::vector<std::uint8_t> expected = ModelPlane(vga.plane2, h);
      PatchPolishGlyphs(vga);
      ASSERT_EQ(vga.plane2, expected)
          << "h=" << h << " round " << round << ":" << PixelDifferences(vga.plane2, expected);
    }
  }
}

// A font whose letters are all alike: ink in rows [top, bottom], every ink row the same byte.
// Walking that byte through every single pixel and every top and bottom at the heights the
// standard fonts use and at the largest ones places each mark at every column.
TEST(PolishGlyphPatchModel, EveryPixelAgreesForLettersAtEveryColumnAndRow) {
  for (int h : {8, 14, 16, 31, 32}) {
    for (int top = 0; top < h; ++top) {
      for (int bottom = top; bottom < h; ++bottom) {
        for (int column = 0; column < kColumns; ++column) {
          EmulatedVga vga(true, static_cast<std::uint16_t>(h));
          for (const ModelLetter& letter : kModelLetters)
            for (int row = 0; row < kSlot; ++row)
              vga.plane2[static_cast<unsigned char>(letter.base) * kSlot + row] =
                  row >= top && row <= bottom ? static_cast<std::uint8_t>(0x80 >> column) : 0;
          const std::vector<std::uint8_t> expected = ModelPlane(vga.plane2, h);
          PatchPolishGlyphs(vga);
          ASSERT_EQ(vga.plane2, expected)
              << "h=" << h << " ink rows " << top << ".." << bottom << " column " << column << ":"
              << PixelDifferences(vga.plane2, expected);
        }
      }
    }
  }
}

// The text-mode test looks at bit 0 of the mode control register alone, and the choice of the
// text memory at bit 0 of the miscellaneous output register alone: every value of each.
TEST(PolishGlyphPatchModel, RegisterTestsLookAtTheirOneBitOnly) {
  for (int value = 0; value < 256; ++value) {
    SCOPED_TRACE(testing::Message() << "mode control " << std::hex << value);
    EmulatedVga vga(true, 16);
    vga.modeControl = static_cast<std::uint8_t>(value);
    PatchPolishGlyphs(vga);
    EXPECT_EQ(vga.log.empty(), (value & 1) != 0);
  }
  for (int value = 0; value < 256; ++value) {
    SCOPED_TRACE(testing::Message() << "misc output " << std::hex << value);
    EmulatedVga vga(true, 16);
    vga.miscOutput = static_cast<std::uint8_t>(value);
    PatchPolishGlyphs(vga);
    ASSERT_FALSE(vga.log.empty());
    const PortAccess expected{PortAccess::kWrite16, 0x3CE,
                              static_cast<std::uint16_t>((value & 1) != 0 ? 0x0E06 : 0x0A06)};
    EXPECT_EQ(vga.log.back(), expected);
  }
}

}  // namespace
}  // namespace zelt
