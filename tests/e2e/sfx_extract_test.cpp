// What the stub restores from a well-formed archive, and what it prints on the way.
#include <gtest/gtest.h>

#include "tests/e2e/harness.h"
#include "tests/e2e/sfx_archive.h"

namespace zelt::e2e::sfx {
namespace {

// Extracts two archives and compares the printed lines, contents, dates and write permission with
// what the records ask for. The first mixes ordinary entries with ones that are hidden, skipped or
// only partly understood, none of which may change the exit code of 0. The second is about how
// consecutive data blocks share a packing method. Dates are compared with this constant, the same
// moment as the kExampleTime that the record builders store by default.
const std::time_t kExample = UtcTime(1999, 6, 15, 12, 30, 0);

TEST(SfxExtract, RestoresEveryKindOfEntryInArchiveOrder) {
  const std::string longName = std::string(120, 'N') + "\\" + std::string(134, 'M');  // 255 bytes
  // Size and MsTime are two bytes wide here instead of four, and Owner is an unknown field. All
  // three must be ignored: the four-byte Size of 2 added later gives the file its length, not the
  // 7.
  const std::string unusedFields =
      Field("Size", U16(7)) + Field("MsTime", U16(1)) + Field("Owner", "someone");
  Sandbox box;
  // The last comment is built with an explicit length of 21 because it holds a zero byte: 14 bytes
  // of shown text, the zero, then 6 bytes that must not be printed. Without the length the string
  // would end at the zero and the hidden part would never reach the archive.
  WriteSelfExtractor(
      box, "arch.exe", "Moja paczka",
      {
          Comment("schowany", Field("Comp", "\x01")),  // compressed: never shown
          DirEntry("EMPTY\\"),                         // exists already, still printed
          StoredFile("A.TXT", "abc"),
          Record("ODD", "Other", "\x05junk\x07more junk"),  // passed over by its body length
          StoredFile("SUB\\DEEP\\B.TXT", "hello"), StoredFile("RO.TXT", "ro", 0x01),
          Record("NOTIME.TXT", "Archive", unusedFields + Field("Size", U32(2)) + '\0' + "nt"),
          BlockFile("ZERO.BIN", 4, Block("XYZ", 4, "ab")),  // unknown method: zero bytes
          Record("KIND.BIN", "Archive",
                 Field("Size", U32(3)) + Field("Comp", "\x07") + Field("Block", U16(2)) + '\0' +
                     "abc"),  // unknown payload kind: an empty file
          Record("NOSIZE.TXT", "Archive", Field("MsAttr", "\x20") + '\0' + "zz"),
          Record("NOBLOCK.TXT", "Archive",
                 Field("Size", U32(2)) + Field("Comp", std::string(1, '\0')) + '\0' + "zz"),
          Comment(std::string("Witaj, \x98wiecie\0ukryte", 21)), StoredFile(longName, "long"),
          StoredFile("\xBD\xE0\x9DW.TXT", "polski"),  // ŻÓŁW.TXT in code page 852
      });
  box.MakeDir("EMPTY");

  const RunResult r = box.Run({"x"}, ".", box.Path("arch.exe"));
  EXPECT_EQ(r.exitCode, 0);
  std::string shownLong = longName;
  // Index 120 is the backslash after the 120 N's; names are printed with forward slashes.
  shownLong[120] = '/';
  // The compressed comment, ODD, NOSIZE.TXT and NOBLOCK.TXT leave no line here, and the shown
  // comment is preceded by a blank one.
  EXPECT_EQ(r.out, Banner("arch") +
                       "Moja paczka\n"
                       "\n"
                       "EMPTY/\n"
                       "A.TXT\n"
                       "SUB/DEEP/B.TXT\n"
                       "RO.TXT\n"
                       "NOTIME.TXT\n"
                       "ZERO.BIN\n"
                       "KIND.BIN\n"
                       "\n"
                       "Witaj, świecie\n" +
                       shownLong + "\nŻÓŁW.TXT\n");

  EXPECT_EQ(box.ReadFile("A.TXT"), "abc");
  EXPECT_EQ(box.TimeOf("A.TXT"), kExample);
  EXPECT_EQ(box.ModeOf("A.TXT") & 0200, 0200u);
  EXPECT_EQ(box.ReadFile("SUB/DEEP/B.TXT"), "hello");
  EXPECT_EQ(box.ReadFile("RO.TXT"), "ro");
  EXPECT_EQ(box.ModeOf("RO.TXT") & 0222, 0u);
  EXPECT_EQ(box.ReadFile("NOTIME.TXT"), "nt");
  // The two-byte MsTime does not count as a date, so the file gets the start of the DOS calendar.
  EXPECT_EQ(box.TimeOf("NOTIME.TXT"), UtcTime(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(box.ReadFile("ZERO.BIN"), std::string(4, '\0'));
  EXPECT_EQ(box.ReadFile("KIND.BIN"), "");
  EXPECT_FALSE(box.Exists("NOSIZE.TXT"));
  EXPECT_FALSE(box.Exists("NOBLOCK.TXT"));
  EXPECT_FALSE(box.Exists("ODD"));
  EXPECT_EQ(box.ReadFile(std::string(120, 'N') + "/" + std::string(134, 'M')), "long");
  EXPECT_EQ(box.ReadFile("ŻÓŁW.TXT"), "polski");
  EXPECT_TRUE(LeftoverTemporaries(box, ".").empty());
}

TEST(SfxExtract, BlocksOfEveryKindWithTheShortDescriptor) {
  // 6 bytes RLE, 2 stored, then 5 RLE through the one-byte descriptor, which still names the
  // RLE method across the stored block.
  const std::string rle = Block(Rle(), 6,
                                "\x84"
                                "a");  // 0x84: "a" repeated 6 times
  const std::string stored = Block("", 2, "xy");
  // The descriptor is one zero byte, not an empty string, which would mean a stored block. 0x83
  // repeats "b" 5 times, one fewer than 0x84; the literal is split because "b" is a hex digit and
  // would join the escape.
  const std::string again = Block(std::string(1, '\0'), 5,
                                  "\x83"
                                  "b");
  Sandbox box;
  WriteSelfExtractor(box, "arch.exe", "",
                     {BlockFile("MIX.BIN", 13, rle + stored + again, 6),
                      BlockFile("STORED.BIN", 3, Block("", 2, "ab") + Block("", 1, "c"), 2)});
  const RunResult r = box.Run({"x"}, ".", box.Path("arch.exe"));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, Banner("arch") + "\nMIX.BIN\nSTORED.BIN\n");
  // The blocks add up to the declared size: 6 + 2 + 5 = 13.
  EXPECT_EQ(box.ReadFile("MIX.BIN"), "aaaaaaxybbbbb");
  EXPECT_EQ(box.ReadFile("STORED.BIN"), "abc");
  EXPECT_EQ(box.TimeOf("MIX.BIN"), kExample);
}

}  // namespace
}  // namespace zelt::e2e::sfx
