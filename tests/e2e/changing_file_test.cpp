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

// A file large enough that the coding threads read its blocks: the change is still seen, and the
// blocks handed out after it read the changed file.
TEST(ChangingFile, ALargeFileReadByTheCodingThreadsIsCheckedAlike) {
  SKIP_FOR_WINDOWS_PROGRAMS("the hooked packer is a POSIX build");
  constexpr std::size_t kLarge = 3 << 20;
  const std::string original = Text(kLarge / 2) + Random(kLarge / 2, 5);
  const std::string cut = original.substr(0, 2 << 20) + std::string(kLarge - (2 << 20), '\0');
  struct Case {
    const char* what;
    const char* threads;
    std::string change;
    const std::string& restored;
    bool changed;
  } cases[] = {
      {"shrinks", "4", "d\\f.bin|1048576|shrink:2097152", cut, true},
      {"shrinks, one thread", "1", "d\\f.bin|1048576|shrink:2097152", cut, true},
      {"grows", "4", "d\\f.bin|1048576|grow:5000", original, true},
      {"gets a new time", "4", "d\\f.bin|2097152|touch", original, true},
      {"stays as it was", "4", "d\\other|0|shrink:0", original, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.WriteFile("d/f.bin", original);
    box.WriteFile("d/g.txt", "after");
    setenv("ZELT_THREADS", c.threads, 1);
    const RunResult r = box.RunHooked({"a", "arch", "d"}, c.change);
    unsetenv("ZELT_THREADS");
    EXPECT_NE(r.out.find(c.changed ? "\nd/f.bin <- Plik zmienił się podczas pakowania!\nd/g.txt\n"
                                   : "\nd/f.bin\nd/g.txt\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.exitCode, c.changed ? 1 : 0);
    const RunResult restored = box.Run({"x", "arch", "out/"});
    EXPECT_EQ(restored.exitCode, 0) << restored.out;
    EXPECT_TRUE(box.ReadFile("out/d/f.bin") == c.restored);
    EXPECT_EQ(box.ReadFile("out/d/g.txt"), "after");
  }
}

}  // namespace
}  // namespace zelt::e2e
