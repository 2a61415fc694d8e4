// Damaged entries: reported, never restored in part, and the walk goes on while the positions
// of the following entries can be trusted; where they cannot, the rest of the archive is
// reported as damaged.
#include <gtest/gtest.h>

#include "tests/e2e/harness.h"
#include "tests/e2e/sfx_archive.h"

namespace zelt::e2e::sfx {
namespace {

TEST(SfxDamage, DamagedEntryIsReportedAndLeavesNoFile) {
  const std::string big(40000, 'q');
  const std::string stored3 = StoredFile("BAD", "abc");
  struct Case {
    const char* what;
    std::string record;  // an entry named BAD
    bool walkGoesOn;     // the entry after it is still found; else the walk itself is damaged
    bool named = true;   // the damaged entry gets a line of its own
  };
  const std::vector<Case> cases = {
      {"block of no bytes", BlockFile("BAD", 3, Block("", 0, "") + Block("", 3, "abc")), true},
      {"block longer than what remains", BlockFile("BAD", 3, Block("", 5, "abcde")), true},
      {"stored block above 32768", BlockFile("BAD", 40000, Block("", 40000, big)), true},
      {"packed block above 32768", BlockFile("BAD", 40000, Block(Rle(), 40000, "\x84q")), true},
      {"packed length above 32768",
       BlockFile("BAD", 30000, Block(Rle(), 30000, std::string(33000, 'q'))), true},
      {"short descriptor first", BlockFile("BAD", 3, Block(std::string(1, '\0'), 3, "abc")), true},
      {"descriptor of 65 bytes", BlockFile("BAD", 3, Block(std::string(65, 'L'), 3, "abc")), true},
      {"\"Comp\" of 65 bytes",
       Record("BAD", "Archive",
              Field("Size", U32(3)) + Field("Comp", std::string(65, '\0')) +
                  Field("Block", U16(3)) + '\0' + "abc"),
       true},
      {"stored data past the body", Record("BAD", "Archive", Field("Size", U32(10)) + '\0' + "abc"),
       true},
      {"stored block past the body", BlockFile("BAD", 10, Block("", 10, "abc")), true},
      {"packed block past the body", BlockFile("BAD", 10, Block(Lz(), 10, "abc").substr(0, 14)),
       true},
      {"blocks end before the size", BlockFile("BAD", 10, Block("", 3, "abc")), true},
      {"LZ stream runs out", BlockFile("BAD", 100, Block(Lz(), 100, "")), true},
      {"RLE stream runs out", BlockFile("BAD", 5, Block(Rle(), 5, "")), true},
      {"RLE run longer than the block", BlockFile("BAD", 5, Block(Rle(), 5, "\x84q")), true},
      {"size of 2^31 and more",
       Record("BAD", "Archive", Field("Size", U32(0x80000000)) + '\0' + "abc"), true},
      // The body ends inside the field list; the record after it lands in BAD's own bytes.
      {"field list past the body", WithBodyLength(stored3, 12), false},
      {"body running into the trailer", WithBodyLength(stored3, 0x100000), false, false},
      {"comment running into the trailer",
       WithBodyLength(Record("BAD", "Comment", Field("Size", U16(3)) + '\0' + "abc"), 0x100000),
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    WriteSelfExtractor(box, "arch.exe", "", {c.record, StoredFile("GOOD.TXT", "good")});
    const RunResult r = box.Run({"x"}, ".", box.Path("arch.exe"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, Banner("arch") + "\n" + (c.named ? "BAD <- Uszkodzone dane!\n" : "") +
                         (c.walkGoesOn ? "GOOD.TXT\n" : "Reszta paczki jest uszkodzona\n"));
    EXPECT_FALSE(box.Exists("BAD"));
    EXPECT_EQ(box.Exists("GOOD.TXT"), c.walkGoesOn);
    EXPECT_TRUE(LeftoverTemporaries(box, ".").empty());
  }
}

TEST(SfxDamage, DamagedEntryLeavesAnExistingFileAsItWas) {
  Sandbox box;
  WriteSelfExtractor(box, "arch.exe", "", {BlockFile("F.TXT", 100, Block(Lz(), 100, ""))});
  box.WriteFile("F.TXT", "old");
  const RunResult r = box.Run({"x"}, ".", box.Path("arch.exe"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, Banner("arch") + "\nF.TXT <- Uszkodzone dane!\n");
  EXPECT_EQ(box.ReadFile("F.TXT"), "old");
  EXPECT_TRUE(LeftoverTemporaries(box, ".").empty());
}

}  // namespace
}  // namespace zelt::e2e::sfx
