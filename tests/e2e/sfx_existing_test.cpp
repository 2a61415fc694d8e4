// What the stub does with something that already stands at an entry's name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "tests/e2e/harness.h"
#include "tests/e2e/sfx_archive.h"

namespace zelt::e2e::sfx {
namespace {

// Puts something at the name of an entry, extracts over it, and checks both the reported line and
// what stands there afterwards. Each case gets its own sandbox with the program outside run/, the
// directory it extracts into, and a second entry shows that a refusal does not end the walk. The
// last test turns to directory entries, for which an existing directory is no error.
TEST(SfxExisting, OnlyAReadOnlyFileOrADirectoryStopsTheEntry) {
  struct Case {
    const char* what;
    std::function<void(const Sandbox&)> prepare;  // run/ is the current directory
    bool replaced;
    // Stays false for the directory case, which is refused too but has no old contents to read.
    bool oldFileStays = false;  // a file that was not replaced still holds "old"
  };
  const std::vector<Case> cases = {
      {"nothing there", [](const Sandbox&) {}, true},
      {"a newer file (dates are not compared)",
       [](const Sandbox& b) { b.WriteFile("run/F.TXT", "old", UtcTime(2020, 1, 1, 0, 0, 0)); },
       true},
      {"a read-only file", [](const Sandbox& b) { b.WriteFile("run/F.TXT", "old", 0, 0444); },
       false, true},
      {"a file nobody may read or write",
       [](const Sandbox& b) { b.WriteFile("run/F.TXT", "old", 0, 0000); }, false, true},
      {"a directory", [](const Sandbox& b) { b.MakeDir("run/F.TXT"); }, false},
      {"a link to a file outside",
       [](const Sandbox& b) {
         b.WriteFile("outside.txt", "old");
         // A relative link target is resolved from the link's own directory, run/, so this reaches
         // outside.txt one level up.
         ASSERT_EQ(symlink("../outside.txt", b.Path("run/F.TXT").c_str()), 0);
       },
       true},
      {"a dangling link",
       [](const Sandbox& b) {
         // If the stub wrote through the link, missing.txt would appear; the check at the end of
         // the loop rules that out.
         ASSERT_EQ(symlink("../missing.txt", b.Path("run/F.TXT").c_str()), 0);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.MakeDir("run");
    WriteSelfExtractor(box, "arch.exe", "",
                       {StoredFile("F.TXT", "new"), StoredFile("NEXT.TXT", "next")});
    c.prepare(box);
    const RunResult r = box.Run({"x"}, "run", box.Path("arch.exe"));
    // One refused entry makes the exit code 1 even though NEXT.TXT is restored.
    EXPECT_EQ(r.exitCode, c.replaced ? 0 : 1);
    EXPECT_EQ(r.out, Banner("arch") + "\nF.TXT" + (c.replaced ? "" : " <- Błąd utworzenia pliku!") +
                         "\nNEXT.TXT\n");
    EXPECT_EQ(box.ReadFile("run/NEXT.TXT"), "next");
    EXPECT_TRUE(LeftoverTemporaries(box, "run").empty());
    if (c.replaced) {
      struct stat st;
      // lstat looks at the name itself; stat would follow a surviving link and report its target
      // as a regular file.
      ASSERT_EQ(lstat(box.Path("run/F.TXT").c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(box.ReadFile("run/F.TXT"), "new");
    }
    // Whatever stood there before is left as it was, and nothing outside is touched.
    if (box.Exists("outside.txt")) {
      EXPECT_EQ(box.ReadFile("outside.txt"), "old");
    }
    if (c.oldFileStays) {
      // The mode is checked first, because the chmod needed to read a file of mode 0000 adds a
      // write bit.
      EXPECT_EQ(box.ModeOf("run/F.TXT") & 0222, 0u);
      chmod(box.Path("run/F.TXT").c_str(), 0600);
      EXPECT_EQ(box.ReadFile("run/F.TXT"), "old");
    }
    EXPECT_FALSE(box.Exists("missing.txt"));
  }
}

TEST(SfxExisting, ExistingDirectoryEntryIsPrintedAndItsContentsStay) {
  Sandbox box;
  WriteSelfExtractor(box, "arch.exe", "", {DirEntry("DOCS\\"), DirEntry("NEW\\SUB\\")});
  box.WriteFile("DOCS/keep.txt", "keep");
  const RunResult r = box.Run({"x"}, ".", box.Path("arch.exe"));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, Banner("arch") + "\nDOCS/\nNEW/SUB/\n");
  EXPECT_EQ(box.ReadFile("DOCS/keep.txt"), "keep");
  struct stat st;
  ASSERT_EQ(stat(box.Path("NEW/SUB").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
}  // namespace zelt::e2e::sfx
