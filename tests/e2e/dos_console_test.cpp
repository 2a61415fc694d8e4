// The console on the DOS screen, in DOSBox: the glyph patch on the emulator's VGA (its ports,
// plane 2 and the BIOS character height) writes exactly what the patch writes on the emulated
// adapter of the unit tests, and the status area keeps the two bottom rows out of the BIOS
// teletype's scrolling, with the rows byte lowered only while it is reserved.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/glyph_patch.h"
#include "tests/e2e/dosbox.h"
#include "tests/e2e/harness.h"
#include "tests/unit/emulated_vga.h"

namespace zelt::e2e {
namespace {

constexpr std::size_t kFontBytes = 256 * 32;

// `text` inside double quotes of a shell command.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"' || c == '\\' || c == '$' || c == '`') out += '\\';
    out += c;
  }
  return out;
}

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

// A display of its own for DOSBox's window, and DOSBox's own screenshot of it (Ctrl+F5) while the
// batch waits in "pause", typed by xdotool; the key that ends the pause comes after it.
// Returns the screenshot as 8-bit grey pixels, `width` a row, or nothing.
std::string ScreenshotOfBatch(const Sandbox& box, const std::vector<std::string>& lines,
                              int& width) {
  const std::string display = ":" + std::to_string(90 + getpid() % 900);
  const std::string x = "DISPLAY=" + display + " ";
  box.MakeDir("cap");
  std::string batch = "@echo off\r\ncls\r\n";
  for (const std::string& line : lines) batch += line + "\r\n";
  // READY.TXT says that the lines are done and "pause" is about to wait.
  batch += "echo ready > C:\\READY.TXT\r\npause > NUL\r\necho done > C:\\DONE.TXT\r\n";
  box.WriteFile("c/RUN.BAT", batch);
  box.WriteFile("shot.conf", std::string(kDosBoxConfig) + "[dosbox]\ncaptures=" + box.Path("cap") +
                                 "\n[sdl]\noutput=surface\n");
  const std::string waitFor = "for i in $(seq 1 300); do [ -e %s ] && break; sleep 0.1; done; ";
  const auto waitForFile = [&](const std::string& path) {
    std::string s = waitFor;
    return s.replace(s.find("%s"), 2, path);
  };
  const std::string script =
      "Xvfb " + display +
      " -screen 0 1024x768x24 >/dev/null 2>&1 & xvfb=$!; "
      "for i in $(seq 1 100); do " +
      x +
      "xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done; "
      "(cd " +
      box.Path("c") + " && " + x + "SDL_AUDIODRIVER=dummy timeout 60 dosbox -conf " +
      box.Path("shot.conf") + " -c 'mount c " + box.Path("c") +
      "' -c 'c:' -c 'call RUN.BAT' -c 'exit' >/dev/null 2>&1) & " +
      waitForFile(box.Path("c/READY.TXT")) + "sleep 0.5; " + x +
      "xdotool search --class dosbox 2>/dev/null | head -1 > " + box.Path("window") + "; " +
      "w=$(cat " + box.Path("window") + "); " + x +
      "xdotool key --window $w ctrl+F5 2>/dev/null; " +
      waitForFile(box.Path("cap/dosbox_000.png")) + "sleep 0.5; " + x +
      "xdotool key --window $w Return 2>/dev/null; " + waitForFile(box.Path("c/DONE.TXT")) +
      "sleep 0.5; kill $xvfb; wait $xvfb 2>/dev/null";
  std::system(("bash -c \"" + Escaped(script) + "\"").c_str());
  if (!box.Exists("c/DONE.TXT")) return "";
  const std::string png = box.Path("cap/dosbox_000.png");
  if (!std::filesystem::exists(png)) return "";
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

// Row `row` of a text memory copy (80 columns, character and attribute bytes), without the
// blanks at its end.
std::string ScreenRow(const std::string& screen, int row) {
  std::string text;
  for (int column = 0; column < 80; ++column) text += screen[(row * 80 + column) * 2];
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(DosConsole, TheStatusAreaTakesTheBottomRowsOutOfTheScrollingWhileItIsOpen) {
  DOS_PROGRAMS_ONLY();
  Sandbox box;
  box.MakeDir("c");
  CopyDosProgram(box, "STATUS.EXE");
  ASSERT_TRUE(RunBatchInDosBox(box, "c", {"cls", "STATUS"}));
  const std::string open = box.ReadFile("c/SCREEN1.BIN");
  const std::string closed = box.ReadFile("c/SCREEN2.BIN");
  ASSERT_EQ(open.size(), 4001u);
  ASSERT_EQ(closed.size(), 4001u);
  // 30 lines had filled the screen when the area opened: the last of them and the 5 written
  // since stand right above the reserved rows, none lost.
  for (const std::string* screen : {&open, &closed}) {
    for (int row = 0; row <= 21; ++row)
      EXPECT_EQ(ScreenRow(*screen, row), "line " + std::to_string(row + 14)) << "row " << row;
    EXPECT_EQ(ScreenRow(*screen, 22), "");
    EXPECT_EQ(ScreenRow(*screen, 23), "");
  }
  EXPECT_EQ(static_cast<unsigned char>(open[4000]), 22) << "rows byte while the area is open";
  EXPECT_EQ(ScreenRow(open, 24),
            "   1234 kB   ->    567 kB" + std::string(20, ' ') + "Jeszcze     890 kB");
  EXPECT_EQ(static_cast<unsigned char>(closed[4000]), 24) << "rows byte after the close";
  EXPECT_EQ(ScreenRow(closed, 24), "") << "the status row is blank again";
}

}  // namespace
}  // namespace zelt::e2e
