// GLYPHS.EXE: the glyph patch on the adapter itself. Writes FONT0.BIN, font block 0 as plane 2
// holds it before the patch (256 slots of 32 bytes, then the character height in two bytes),
// and FONT1.BIN after it; then shows the Polish sample line on the screen.
#include <cstdint>

#include "console/glyph_patch.h"
#include "console/host_video_adapter.h"
#include "console/output.h"
#include "console/output_stream.h"
#include "dos/dos.h"
#include "tests/dos/tool_output.h"

namespace {

constexpr std::uint32_t kFontBytes = 256 * 32;
std::uint8_t font[kFontBytes + 2];

// Plane 2 read through the same register settings as the patch uses, then the text mapping back.
void ReadFontBlock(zelt::VideoAdapter& vga) {
  vga.WritePort16(0x3C4, 0x0402);
  vga.WritePort16(0x3C4, 0x0704);
  vga.WritePort16(0x3CE, 0x0204);
  vga.WritePort16(0x3CE, 0x0005);
  vga.WritePort16(0x3CE, 0x0406);
  for (std::uint32_t i = 0; i < kFontBytes; ++i) font[i] = vga.ReadFont(i);
  vga.WritePort16(0x3C4, 0x0302);
  vga.WritePort16(0x3C4, 0x0304);
  vga.WritePort16(0x3CE, 0x0004);
  vga.WritePort16(0x3CE, 0x1005);
  vga.WritePort16(0x3CE, (vga.ReadPort8(0x3CC) & 1) != 0 ? 0x0E06 : 0x0A06);
  const std::uint16_t h = vga.CharacterHeight();
  font[kFontBytes] = static_cast<std::uint8_t>(h);
  font[kFontBytes + 1] = static_cast<std::uint8_t>(h >> 8);
}

void Save(const char* name) { zelt::dos_tool::SaveFile(name, font, sizeof font); }

}  // namespace

int main(int, char**) {
  zelt::VideoAdapter& vga = zelt::HostVideoAdapter();
  ReadFontBlock(vga);
  Save("FONT0.BIN");
  zelt::PatchPolishGlyphs(vga);
  ReadFontBlock(vga);
  Save("FONT1.BIN");
  // "Zażółć gęślą jaźń" and the capitals, in code page 852.
  zelt::WriteLine(
      "Za\xBE\xA2\x88\x86 g\xA9\x98l\xA5 ja\xAB\xE4  \xBD\xE0\x9D\x8F \x97\xA8\xA4 \x8D\xE3");
  zelt::FlushOutput();
  return 0;
}
