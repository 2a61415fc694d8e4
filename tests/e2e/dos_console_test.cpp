// The console on the DOS screen, in DOSBox: the glyph patch on the emulator's VGA (its ports,
// plane 2 and the BIOS character height) writes exactly what the patch writes on the emulated
// adapter of the unit tests, and the status area keeps the two bottom rows out of the BIOS
// teletype's scrolling, with the rows byte lowered only while it is reserved.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "console/glyph_patch.h"
#include "tests/e2e/dos_screen.h"
#include "tests/e2e/dosbox.h"
#include "tests/e2e/harness.h"
#include "tests/unit/emulated_vga.h"

namespace zelt::e2e {
namespace {

constexpr std::size_t kFontBytes = 256 * 32;

void CopyDosProgram(const Sandbox& box, const std::string& name) {
  std::filesystem::copy_file(DosProgram(name), box.Path("c/" + name));
}

TEST(DosConsole, TheGlyphPatchOnTheAdapterWritesWhatItWritesOnTheEmulatedOne) {
  DOS_PROGRAMS_ONLY();
  Sandbox box;
  box.MakeDir("c");
  CopyDosProgram(box, "GLYPHS.EXE");
  ASSERT_TRUE(RunBatchInDosBox(box, "c", {"GLYPHS"}));
  const std::string before = box.ReadFile("c/FONT0.BIN");
  const std::string after = box.ReadFile("c/FONT1.BIN");
  ASSERT_EQ(before.size(), kFontBytes + 2);
  ASSERT_EQ(after.size(), kFontBytes + 2);
  const auto h =
      static_cast<std::uint16_t>(static_cast<unsigned char>(before[kFontBytes]) |
                                 static_cast<unsigned char>(before[kFontBytes + 1]) << 8);
  EXPECT_EQ(h, 16) << "DOSBox's VGA text mode has an 8x16 font";

  test::EmulatedVga vga(true, h);
  for (std::size_t i = 0; i < kFontBytes; ++i) vga.plane2[i] = static_cast<std::uint8_t>(before[i]);
  PatchPolishGlyphs(vga);
  int differences = 0;
  for (std::size_t i = 0; i < kFontBytes && differences < 8; ++i) {
    if (vga.plane2[i] == static_cast<std::uint8_t>(after[i])) continue;
    ++differences;
    ADD_FAILURE() << "code " << std::hex << i / 32 << "h row " << std::dec << i % 32 << ": "
                  << int(static_cast<unsigned char>(after[i])) << " on the adapter, "
                  << int(vga.plane2[i]) << " emulated";
  }
  // The patch did draw: every Polish letter's slot differs from DOSBox's own glyph there.
  for (int code : {0xA5, 0x86, 0xA9, 0x88, 0xE4, 0xA2, 0x98, 0xAB, 0xBE, 0xA4, 0x8F, 0xA8, 0x9D,
                   0xE3, 0xE0, 0x97, 0x8D, 0xBD})
    EXPECT_NE(before.substr(code * 32, h), after.substr(code * 32, h)) << std::hex << code;
}

// DOSBox's own screenshot of its window (Ctrl+F5) while the batch waits in "pause", typed by
// xdotool; the key that ends the pause comes after it. Returns the screenshot as 8-bit grey
// pixels, `width` a row, or nothing.
std::string ScreenshotOfBatch(const Sandbox& box, std::vector<std::string> lines, int& width) {
  box.MakeDir("cap");
  // READY.TXT says that the lines are done and "pause" is about to wait.
  lines.insert(lines.begin(), "cls");
  lines.insert(lines.end(), {"echo ready > C:\\READY.TXT", "pause > NUL"});
  DosBoxWindow dosbox(box, "c", lines, "[dosbox]\ncaptures=" + box.Path("cap") + "\n");
  const std::string png = box.Path("cap/dosbox_000.png");
  const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(500)); };
  if (!dosbox.Started() || !WaitUntil([&] { return box.Exists("c/READY.TXT"); }, 30)) return "";
  pause();
  dosbox.Key("ctrl+F5");
  if (!WaitUntil([&] { return std::filesystem::exists(png); }, 30)) return "";
  pause();
  dosbox.Key("Return");
  if (!dosbox.Finish()) return "";
  const std::string raw = box.Path("shot.gray");
  if (std::system(("convert " + png + " -depth 8 gray:" + raw).c_str()) != 0) return "";
  FILE* p = popen(("identify -format %w " + png).c_str(), "r");
  if (p == nullptr) return "";
  if (std::fscanf(p, "%d", &width) != 1) width = 0;
  pclose(p);
  return box.ReadFile("shot.gray");
}

TEST(DosConsole, TheSampleLineIsDrawnInThePatchedFont) {
  DOS_PROGRAMS_ONLY();
  X_DISPLAY_ONLY();
  Sandbox box;
  box.MakeDir("c");
  CopyDosProgram(box, "GLYPHS.EXE");
  int width = 0;
  const std::string pixels = ScreenshotOfBatch(box, {"GLYPHS"}, width);
  ASSERT_FALSE(pixels.empty()) << "no screenshot";
  const std::string font = box.ReadFile("c/FONT1.BIN");
  ASSERT_EQ(font.size(), kFontBytes + 2);
  // Row 0 holds the line in code page 852; each of its cells, 8 pixels wide and 16 high in the
  // screenshot, must show the patched glyph of its character: ink where the font has a set bit.
  const std::string line =
      "Za\xBE\xA2\x88\x86 g\xA9\x98l\xA5 ja\xAB\xE4  \xBD\xE0\x9D\x8F \x97\xA8\xA4 \x8D\xE3";
  ASSERT_EQ(width % 80, 0);
  const int cell = width / 80;
  int wrong = 0;
  for (std::size_t column = 0; column < line.size(); ++column) {
    const auto code = static_cast<unsigned char>(line[column]);
    for (int y = 0; y < 16; ++y) {
      const auto bits = static_cast<unsigned char>(font[code * 32 + y]);
      for (int x = 0; x < 8; ++x) {
        const bool ink = static_cast<unsigned char>(pixels[y * width + column * cell + x]) > 64;
        if (ink == ((bits >> (7 - x) & 1) != 0)) continue;
        if (++wrong <= 8)
          ADD_FAILURE() << "character " << std::hex << int(code) << std::dec << " in column "
                        << column << ": pixel " << x << "," << y << " differs";
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(DosConsole, TheStatusAreaTakesTheBottomRowsOutOfTheScrollingWhileItIsOpen) {
  DOS_PROGRAMS_ONLY();
  Sandbox box;
  box.MakeDir("c");
  CopyDosProgram(box, "STATUS.EXE");
  ASSERT_TRUE(RunBatchInDosBox(box, "c", {"cls", "STATUS"}));
  const DosScreen open{box.ReadFile("c/SCREEN1.BIN")};
  const DosScreen closed{box.ReadFile("c/SCREEN2.BIN")};
  ASSERT_TRUE(open.Valid());
  ASSERT_TRUE(closed.Valid());
  // 30 lines had filled the screen when the area opened: the last of them and the 5 written
  // since stand right above the reserved rows, none lost.
  for (const DosScreen* screen : {&open, &closed}) {
    for (int row = 0; row <= 21; ++row)
      EXPECT_EQ(screen->Row(row), "line " + std::to_string(row + 14)) << "row " << row;
    EXPECT_EQ(screen->Row(22), "");
    EXPECT_EQ(screen->Row(23), "");
  }
  EXPECT_EQ(open.RowsByte(), 22) << "rows byte while the area is open";
  EXPECT_EQ(open.Row(24),
            "   1234 kB   ->    567 kB" + std::string(20, ' ') + "Jeszcze     890 kB");
  EXPECT_EQ(closed.RowsByte(), 24) << "rows byte after the close";
  EXPECT_EQ(closed.Row(24), "") << "the status row is blank again";
}

}  // namespace
}  // namespace zelt::e2e
