// A file that changes while it is packed: the entry keeps exactly the size it names, and the line
// says what happened. The change is made by a hook in a test build of the packer, at a known
// point of the reading, so the tests need no timing luck.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/test_data.h"

namespace zelt::e2e {
namespace {

constexpr std::size_t kSize = 200000;

TEST(ChangingFile, TheEntryKeepsItsSizeAndTheLineSaysTheFileChanged) {
  SKIP_FOR_WINDOWS_PROGRAMS("the hooked packer is a POSIX build");
  const std::string original = Text(kSize / 2) + Random(kSize / 2, 4);
  struct Case {
    const char* what;
    std::string method;
    std::string change;
    std::string restored;  // what extraction gives back
    bool changed;
  } cases[] = {
      {"shrinks, stored", "-m0", "d\\f.bin|65536|shrink:100000",
       original.substr(0, 100000) + std::string(kSize - 100000, '\0'), true},
      {"shrinks, packed", "-ml4", "d\\f.bin|65536|shrink:100000",
       original.substr(0, 100000) + std::string(kSize - 100000, '\0'), true},
      {"shrinks to nothing", "-mr", "d\\f.bin|0|shrink:0", std::string(kSize, '\0'), true},
      {"grows", "-ml4", "d\\f.bin|16384|grow:5000", original, true},
      {"gets a new time", "-m0", "d\\f.bin|32768|touch", original, true},
      {"stays as it was", "-ml4", "d\\other|0|shrink:0", original, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.WriteFile("d/f.bin", original, UtcTime(2020, 1, 2, 3, 4, 6));
    box.WriteFile("d/g.txt", "after");
    const RunResult r = box.RunHooked({"a", c.method, "arch", "d"}, c.change);
    EXPECT_NE(r.out.find(c.changed ? "\nd/f.bin <- Plik zmienił się podczas pakowania!\nd/g.txt\n"
                                   : "\nd/f.bin\nd/g.txt\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.exitCode, c.changed ? 1 : 0);

    const RunResult listed = box.Run({"l", "arch"});
    EXPECT_NE(listed.out.find("\n    200000   2-01-20   3:04    f.bin\n"), std::string::npos)
        << listed.out;
    const RunResult restored = box.Run({"x", "arch", "out/"});
    EXPECT_EQ(restored.exitCode, 0) << restored.out;
    EXPECT_TRUE(box.ReadFile("out/d/f.bin") == c.restored);
    EXPECT_EQ(box.ReadFile("out/d/g.txt"), "after");
  }
}

}  // namespace
}  // namespace zelt::e2e
