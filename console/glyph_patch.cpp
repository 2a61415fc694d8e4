#include "console/glyph_patch.h"

#include <array>
#include <bit>
#include <cstddef>
#include <span>

namespace zelt {
namespace {

constexpr std::uint16_t kSequencer = 0x3C4;
constexpr std::uint16_t kGraphicsController = 0x3CE;
constexpr std::uint16_t kMiscOutputRead = 0x3CC;
constexpr std::uint32_t kSlotBytes = 32;  // one glyph slot of font block 0

enum class Mark { kOgonek, kAcute, kDotAbove, kStroke };

struct PatchRow {
  char base;
  std::uint8_t target;  // the letter's code page 852 position
  Mark mark;
  std::uint8_t strokeParameter;
};

// Processed in this order; no target is the base of another row, so every copy starts from
// the adapter's own Latin glyph.
constexpr std::array<PatchRow, 18> kPatchTable{{
    {'a', 0xA5, Mark::kOgonek, 0},
    {'c', 0x86, Mark::kAcute, 0},
    {'e', 0xA9, Mark::kOgonek, 0},
    {'l', 0x88, Mark::kStroke, 0xC0},
    {'n', 0xE4, Mark::kAcute, 0},
    {'o', 0xA2, Mark::kAcute, 0},
    {'s', 0x98, Mark::kAcute, 0},
    {'z', 0xAB, Mark::kAcute, 0},
    {'z', 0xBE, Mark::kDotAbove, 0},
    {'A', 0xA4, Mark::kOgonek, 0},
    {'C', 0x8F, Mark::kAcute, 0},
    {'E', 0xA8, Mark::kOgonek, 0},
    {'L', 0x9D, Mark::kStroke, 0x60},
    {'N', 0xE3, Mark::kAcute, 0},
    {'O', 0xE0, Mark::kAcute, 0},
    {'S', 0x97, Mark::kAcute, 0},
    {'Z', 0x8D, Mark::kAcute, 0},
    {'Z', 0xBD, Mark::kDotAbove, 0},
}};

using Rows = std::span<std::uint8_t>;

void SetRegister(VideoAdapter& adapter, std::uint16_t port, std::uint8_t index,
                 std::uint8_t value) {
  adapter.WritePort16(port, static_cast<std::uint16_t>(value << 8 | index));
}

// Each mark shifts a small pattern; bits pushed out of the byte are lost.
std::uint8_t Byte(unsigned value) { return static_cast<std::uint8_t>(value); }

int LowestBit(std::uint8_t row) { return std::countr_zero(row); }

int FirstInkRow(Rows d) {
  for (std::size_t i = 0; i < d.size(); ++i)
    if (d[i] != 0) return static_cast<int>(i);
  return -1;
}

int LastInkRow(Rows d) {
  for (std::size_t i = d.size(); i-- > 0;)
    if (d[i] != 0) return static_cast<int>(i);
  return -1;
}

// Every drawing below first checks that all rows it would touch lie inside the glyph; when
// they do not (or the glyph has no ink) the glyph stays as copied.

// Hangs below the letter from the rightmost pixel of its lowest row, squeezed into whatever
// room is left under it.
void DrawOgonek(Rows d) {
  const int h = static_cast<int>(d.size());
  const int b = LastInkRow(d);
  if (b < 0) return;
  const int blankBelow = h - 1 - b;
  if (blankBelow >= 3) {
    const int c = LowestBit(d[b]);
    d[b + 1] = Byte(6u << c);
    d[b + 2] = Byte(12u << c);
    d[b + 3] = Byte(7u << c);
  } else if (blankBelow == 2) {
    const int c = LowestBit(d[h - 3]);
    d[h - 2] = Byte(6u << c);
    d[h - 1] = Byte(3u << c);
  } else if (h >= 2) {
    if (blankBelow == 0) d[h - 2] = d[h - 1];  // no room below: the lowest row moves up
    const int c = LowestBit(d[h - 2]);
    d[h - 1] = c > 0 ? Byte(3u << (c - 1)) : Byte(6);
  }
}

// Fixed columns, as high above the letter as the room allows.
void DrawAcute(Rows d) {
  const int t = FirstInkRow(d);
  if (t < 0) return;
  if (t >= 4) {
    d[t - 4] |= 0x0C;
    d[t - 3] |= 0x18;
    d[t - 2] = 0x30;  // row t-1 stays blank as a gap
    return;
  }
  if (d.size() < 2) return;
  if (t == 0) {  // no room above: the top row moves down over the second
    d[1] = d[0];
    d[0] = 0;
  }
  d[0] |= 0x0C;
  d[1] |= 0x18;
}

// A 2-pixel-wide dot in the middle columns.
void DrawDotAbove(Rows d) {
  const int t = FirstInkRow(d);
  if (t < 0) return;
  if (t >= 3) {
    d[t - 3] = 0x18;
    d[t - 2] = 0x18;  // row t-1 stays blank
  } else if (t > 0) {
    d[0] = 0x18;
  } else if (d.size() >= 2) {
    d[1] = d[0];
    d[0] = 0x18;
  }
}

// A short slash from upper right to lower left through the middle ink row of the stem; the
// parameter places it relative to the stem's rightmost pixel.
void DrawStroke(Rows d, std::uint8_t parameter) {
  const int h = static_cast<int>(d.size());
  const int t = FirstInkRow(d);
  if (t < 0) return;
  const int b = LastInkRow(d);
  // t + 1 + floor((b - t - 1) / 2); written this way so that b == t rounds down, not to 0.
  const int m = t + (b - t + 1) / 2;
  if (d[m] == 0 || m < 2 || m + 1 >= h) return;
  const int c = LowestBit(d[m]);
  // High byte of the 16-bit value parameter << (c + k); bits beyond 16 are lost.
  const auto s = [&](int k) { return Byte(((unsigned{parameter} << (c + k)) & 0xFFFFu) >> 8); };
  d[m - 2] |= s(0);
  d[m - 1] |= s(1) | s(2);
  d[m] |= s(2) | s(3);
  d[m + 1] |= s(4);
}

void DrawMark(const PatchRow& row, Rows d) {
  switch (row.mark) {
    case Mark::kOgonek:
      DrawOgonek(d);
      break;
    case Mark::kAcute:
      DrawAcute(d);
      break;
    case Mark::kDotAbove:
      DrawDotAbove(d);
      break;
    case Mark::kStroke:
      DrawStroke(d, row.strokeParameter);
      break;
  }
}

// Maps plane 2 alone at A000h (64 KB, sequential) for processor reads and writes.
void OpenFontPlane(VideoAdapter& adapter) {
  SetRegister(adapter, kSequencer, 2, 0x04);           // map mask: plane 2 only
  SetRegister(adapter, kSequencer, 4, 0x07);           // memory mode: sequential
  SetRegister(adapter, kGraphicsController, 4, 0x02);  // read map select: plane 2
  SetRegister(adapter, kGraphicsController, 5, 0x00);  // mode: no odd/even
  SetRegister(adapter, kGraphicsController, 6, 0x04);  // miscellaneous: A000h, 64 KB
}

// Back to the text-mode mapping: planes 0 and 1 odd/even, text memory where the adapter's
// I/O addresses say it lives.
void CloseFontPlane(VideoAdapter& adapter) {
  SetRegister(adapter, kSequencer, 2, 0x03);
  SetRegister(adapter, kSequencer, 4, 0x03);
  SetRegister(adapter, kGraphicsController, 4, 0x00);
  SetRegister(adapter, kGraphicsController, 5, 0x10);
  const bool colour = (adapter.ReadPort8(kMiscOutputRead) & 0x01) != 0;
  SetRegister(adapter, kGraphicsController, 6, colour ? 0x0E : 0x0A);  // B800h : B000h
}

}  // namespace

void PatchPolishGlyphs(VideoAdapter& adapter) {
  std::uint8_t modeControl = 0;
  if (!adapter.ReadModeControl(modeControl) || (modeControl & 0x01) != 0) return;
  // A height that no slot can hold means the adapter is not in a state this patch knows;
  // the registers are then left alone as well.
  const std::uint16_t h = adapter.CharacterHeight();
  if (h == 0 || h > kSlotBytes) return;

  OpenFontPlane(adapter);
  for (const PatchRow& row : kPatchTable) {
    std::array<std::uint8_t, kSlotBytes> glyph{};
    const Rows d(glyph.data(), h);
    const std::uint32_t from = static_cast<std::uint8_t>(row.base) * kSlotBytes;
    for (std::uint32_t i = 0; i < h; ++i) d[i] = adapter.ReadFont(from + i);
    DrawMark(row, d);
    const std::uint32_t to = row.target * kSlotBytes;
    for (std::uint32_t i = 0; i < h; ++i) adapter.WriteFont(to + i, d[i]);
  }
  CloseFontPlane(adapter);
}

}  // namespace zelt
