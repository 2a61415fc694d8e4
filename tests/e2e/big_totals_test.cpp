// Totals that pass what 16 and 32 bits can count: they are shown whole, and the sanitizer build
// finds no overflow on the way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/archive_bytes.h"
#include "tests/e2e/harness.h"

namespace zelt::e2e {
namespace {

TEST(BigTotals, ListingOfSeventyThousandFilesCountsThemAll) {
  Sandbox box;
  std::vector<std::string> entries;
  entries.reserve(70000);
  for (int i = 0; i < 70000; ++i)
    entries.push_back(Entry("F" + std::to_string(100000 + i), "Archive",
                            FileFields(1, 0x20, kJune1999) + std::string(1, '\0') + "x"));
  box.WriteFile("many.zel", Archive(entries));
  const RunResult r = box.Run({"l", "many"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("\n         1  15-06-99  12:30    F169999\n──────────\n"
                       "     70000 = 69 kB        70000 plików\n"),
            std::string::npos)
      << r.out.substr(r.out.size() - std::min<std::size_t>(r.out.size(), 300));
}

// Two sparse files of 1.2 GB with a mark at the start, the middle and the end of each: more than
// 2^31 bytes in all, packed and restored. The disk holds only what the archive and the restored
// files take, and the sandbox removes it all.
TEST(BigTotals, TwoFilesPastTwoGigabytesPackListAndRestore) {
  constexpr std::int64_t kSize = 1200000000;
  const std::vector<std::int64_t> marks = {0, kSize / 2, kSize - 4};
  Sandbox box;
  box.MakeDir("d");
  for (const char* name : {"a.bin", "b.bin"}) {
    const int fd = open(box.Path(std::string("d/") + name).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, kSize), 0);
    for (std::int64_t at : marks) ASSERT_EQ(pwrite(fd, name, 4, at), 4);
    close(fd);
  }

  RunResult r = box.Run({"a", "-mr", "-b32", "arch", "d"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("\n2343750 kB   ->"), std::string::npos) << r.out;
  r = box.Run({"l", "arch"});
  EXPECT_NE(r.out.find("\n2400000000 = 2343750 kB        2 pliki \n"), std::string::npos) << r.out;
  std::filesystem::rename(box.Path("d"), box.Path("packed"));

  r = box.Run({"x", "arch"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("\n2343750 kB   <-"), std::string::npos) << r.out;
  for (const char* name : {"a.bin", "b.bin"}) {
    const std::string path = box.Path(std::string("d/") + name);
    EXPECT_EQ(std::filesystem::file_size(path), static_cast<std::uintmax_t>(kSize));
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    for (std::int64_t at : marks) {
      char got[8] = {};
      EXPECT_EQ(pread(fd, got, 8, at), at + 8 > kSize ? 4 : 8);
      EXPECT_EQ(std::string(got, 4), std::string(name, 4)) << at;
      if (at + 8 <= kSize) {
        EXPECT_EQ(std::string(got + 4, 4), std::string(4, '\0')) << at;
      }
    }
    close(fd);
    std::filesystem::remove(path);  // the restored copies are real bytes: give the disk back now
  }
}

}  // namespace
}  // namespace zelt::e2e
