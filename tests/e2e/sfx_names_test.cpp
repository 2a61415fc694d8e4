// Stored names are restored below the current directory or not at all.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/harness.h"
#include "tests/e2e/sfx_archive.h"

namespace zelt::e2e::sfx {
namespace {

TEST(SfxNames, NamesAreNormalisedAndNeverLeaveTheCurrentDirectory) {
  struct Case {
    std::string stored;
    std::string shown;
    std::string restoredAs;  // below run/; empty: refused
  };
  const std::vector<Case> cases = {
      {"..\\x", "../x", ""},
      {"a\\..\\..\\x", "a/../../x", ""},
      {"a\\..\\x", "a/../x", ""},
      {"a/b", "a/b", ""},
      {"\\\\x", "//x", ""},  // one leading separator goes, the second stays
      {"C:..\\x", "C:../x", ""},
      {"ab:c", "ab:c", ""},
      {"C:", "C:", ""},
      {"..\\", "../", ""},  // a directory entry
      {"\\", "/", ""},
      {"\\x", "/x", "x"},
      {"C:\\x", "C:/x", "x"},
      {"C:x", "C:x", "x"},
      {".\\.\\x", "././x", "x"},
      {"d\\.\\x", "d/./x", "d/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Sandbox box;
    box.MakeDir("run");
    WriteSelfExtractor(box, "arch.exe", "", {StoredFile(c.stored, "data"), StoredFile("OK", "ok")});
    const RunResult r = box.Run({"x"}, "run", box.Path("arch.exe"));
    const bool refused = c.restoredAs.empty();
    EXPECT_EQ(r.exitCode, refused ? 1 : 0);
    EXPECT_EQ(r.out, Banner("arch") + "\n" + c.shown +
                         (refused ? " <- Niedozwolona ścieżka!" : "") + "\nOK\n");
    if (!refused) {
      EXPECT_EQ(box.ReadFile("run/" + c.restoredAs), "data");
    }
    // Nothing but the restored names appears, in run/ or beside it.
    EXPECT_EQ(box.List(), (std::vector<std::string>{"arch.exe", "run"}));
    std::vector<std::string> expected = {"OK"};
    if (!refused) expected.push_back(c.restoredAs.substr(0, c.restoredAs.find('/')));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(box.List("run"), expected);
  }
}

}  // namespace
}  // namespace zelt::e2e::sfx
