// A new archive that the disk refuses only when its last bytes are put on the disk: add and
// delete end with the one message, no line that reads as if the archive had been written, the
// old archive as it was and no temporary file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace zelt::e2e {
namespace {

// The new archives here are small enough to wait in the write buffer until the end.
constexpr long long kDiskTakes = 1024;

TEST(FullDisk, ANewArchiveRefusedAtItsEndGivesOneMessageAndLeavesTheOldOne) {
  // The limit holds for Wine's own writes as well, which may then fail before the program runs.
  SKIP_FOR_WINDOWS_PROGRAMS("the file-size limit of a POSIX process");
  Sandbox box;
  box.WriteFile("d/a.txt", std::string(3000, 'q'));
  box.WriteFile("d/s.txt", "s");
  RunResult r = box.RunWithFileSizeLimit({"a", "-m0", "arch", "d"}, kDiskTakes);
  EXPECT_EQ(r.out, kBanner + "Tworzę paczkę arch.zel\n\nd/a.txt\nd/s.txt\n" +
                       "Nie mogę utworzyć paczki arch.zel\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(box.List(), (std::vector<std::string>{"d"}));

  ASSERT_EQ(box.Run({"a", "-m0", "arch", "d"}).exitCode, 0);
  const std::string before = box.ReadFile("arch.zel");
  box.WriteFile("d/t.txt", "t");
  r = box.RunWithFileSizeLimit({"a", "-m0", "arch", "d"}, kDiskTakes);
  EXPECT_EQ(r.out, kBanner + "Uaktualniam paczkę arch.zel\n\nd/t.txt\n" +
                       "Nie mogę utworzyć paczki arch.zel\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(box.ReadFile("arch.zel"), before);

  r = box.RunWithFileSizeLimit({"d", "arch", "d/s.txt"}, kDiskTakes);
  EXPECT_EQ(r.out, kBanner + "Kasuję pliki z paczki arch.zel\n\nd/s.txt\n" +
                       "Nie mogę utworzyć paczki arch.zel\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(box.ReadFile("arch.zel"), before);
  EXPECT_EQ(box.List(), (std::vector<std::string>{"arch.zel", "d"}));
}

}  // namespace
}  // namespace zelt::e2e
