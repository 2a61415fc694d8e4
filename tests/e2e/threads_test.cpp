// Packing and unpacking on many threads: the archive's bytes, the printed lines and the restored
// files are the same whatever the number of threads, and a break still leaves nothing behind.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "tests/e2e/archive_bytes.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/test_data.h"

namespace zelt::e2e {
namespace {

namespace fs = std::filesystem;

const std::time_t kJune = UtcTime(1999, 6, 15, 12, 30, 0);

// "" is the default: as many threads as the process may use cores.
const std::vector<std::string> kThreadCounts = {"1", "2", "7", ""};

void UseThreads(const std::string& count) {
  if (count.empty()) {
    unsetenv("ZELT_THREADS");
  } else {
    setenv("ZELT_THREADS", count.c_str(), 1);
  }
}

// A large file whose blocks pack, store and pack again, ending in a short block.
std::string LargeFile() {
  std::string s;
  for (unsigned i = 0; s.size() < (3u << 20); ++i)
    s += i % 3 == 1 ? Random(20000 + i, i) : Text(50000 + 7 * i);
  return s + "tail";
}

// A real tree (parts of this project's sources), a large generated file, empty files and
// directories, all with fixed times.
void MakeTree(const Sandbox& box) {
  fs::create_directories(box.Path("t/src/tests"));
  for (const char* part : {"codecs", "archive", "tests/unit"})
    fs::copy(fs::path(ZELT_SOURCE_DIR) / part, box.Path(std::string("t/src/") + part),
             fs::copy_options::recursive);
  box.WriteFile("t/large.bin", LargeFile());
  for (int i = 0; i < 40; ++i) box.WriteFile("t/small/" + std::to_string(i), Text(i * 37));
  box.WriteFile("t/empty", "");
  box.MakeDir("t/hollow/inner");
  std::time_t time = kJune;
  for (const auto& item : fs::recursive_directory_iterator(box.Path("t")))
    if (item.is_regular_file()) box.SetTime(fs::relative(item.path(), box.Dir()), time += 2);
}

// Every file below `root` with its contents and time.
std::map<std::string, std::pair<std::string, std::time_t>> Snapshot(const Sandbox& box,
                                                                    const std::string& root) {
  std::map<std::string, std::pair<std::string, std::time_t>> files;
  for (const auto& item : fs::recursive_directory_iterator(box.Path(root))) {
    const std::string relative = fs::relative(item.path(), box.Path(root));
    if (item.is_directory()) {
      files[relative + "/"] = {};
    } else {
      files[relative] = {box.ReadFile(root + "/" + relative), box.TimeOf(root + "/" + relative)};
    }
  }
  return files;
}

TEST(Threads, ArchivesAndRestoredTreesAreTheSameForEveryThreadCount) {
  Sandbox box;
  MakeTree(box);
  const auto tree = Snapshot(box, "t");
  // "" is the default method.
  for (const std::string option : {"", "-m0", "-ml7", "-mr", "-b1", "-b32"}) {
    std::string firstArchive, firstOut;
    for (std::size_t i = 0; i < kThreadCounts.size(); ++i) {
      const std::string& threads = kThreadCounts[i];
      SCOPED_TRACE(option + " threads=" + threads);
      UseThreads(threads);
      const std::string name = "a" + option + threads;
      // Made under one name, so that the printed lines can be compared.
      std::vector<std::string> args = {"a", "new", "t"};
      if (!option.empty()) args.insert(args.begin() + 1, option);
      RunResult r = box.Run(args);
      ASSERT_EQ(r.exitCode, 0) << r.out;
      fs::rename(box.Path("new.zel"), box.Path(name + ".zel"));
      const std::string archive = box.ReadFile(name + ".zel");
      if (firstArchive.empty()) {
        firstArchive = archive;
        firstOut = r.out;
      }
      EXPECT_TRUE(archive == firstArchive) << "the archive's bytes differ";
      EXPECT_EQ(r.out, firstOut);

      // Each archive restored with another thread count gives the tree back.
      const std::string& unpacker = kThreadCounts[(i + 1) % kThreadCounts.size()];
      UseThreads(unpacker);
      box.MakeDir("o" + name);
      r = box.Run({"x", "../" + name}, "o" + name);
      ASSERT_EQ(r.exitCode, 0) << r.out;
      EXPECT_TRUE(Snapshot(box, "o" + name + "/t") == tree) << "restored with " << unpacker;
      // Again over the restored files: every one is up to date, nothing is written.
      const RunResult again = box.Run({"x", "../" + name}, "o" + name);
      EXPECT_EQ(again.out.find("t/"), std::string::npos) << again.out;
    }
  }
}

// An update that repacks many files in their old places, keeps others and appends new ones
// gives the same bytes and lines on every thread count.
TEST(Threads, UpdatesAreTheSameForEveryThreadCount) {
  Sandbox box;
  MakeTree(box);
  UseThreads("1");
  ASSERT_EQ(box.Run({"a", "old", "t"}).exitCode, 0);
  int i = 0;
  for (const auto& item : fs::recursive_directory_iterator(box.Path("t"))) {
    if (!item.is_regular_file() || ++i % 3 != 0) continue;
    const std::string relative = fs::relative(item.path(), box.Dir());
    if (i % 2 == 0) box.WriteFile(relative, Text(static_cast<std::size_t>(i) * 101), kJune);
    box.SetTime(relative, kJune + 100000 + i);
  }
  box.WriteFile("t/new/one.txt", Text(70000), kJune);
  box.WriteFile("t/new/two.bin", Random(40000, 4), kJune);
  for (const std::string option : {"", "-ml7", "-a"}) {
    std::string firstArchive, firstOut;
    for (const std::string& threads : kThreadCounts) {
      SCOPED_TRACE(option + " threads=" + threads);
      UseThreads(threads);
      fs::copy_file(box.Path("old.zel"), box.Path("new.zel"), fs::copy_options::overwrite_existing);
      std::vector<std::string> args = {"a", "new", "t"};
      if (!option.empty()) args.insert(args.begin() + 1, option);
      const RunResult r = box.Run(args);
      ASSERT_EQ(r.exitCode, 0) << r.out;
      const std::string archive = box.ReadFile("new.zel");
      if (firstArchive.empty()) {
        firstArchive = archive;
        firstOut = r.out;
        EXPECT_NE(r.out.find("t/new/two.bin\n"), std::string::npos) << r.out;
      }
      EXPECT_TRUE(archive == firstArchive) << "the archive's bytes differ";
      EXPECT_EQ(r.out, firstOut);
    }
  }
}

// Damaged archives restore the same on one thread and on many: the same lines, the same exit
// code, the same files. Each variant has one change: a block whose length is 0 or whose packed
// length runs past its body, a method no decoder knows, or one byte flipped anywhere.
TEST(Threads, DamagedArchivesRestoreTheSameOnOneThreadAndOnMany) {
  Sandbox box;
  MakeTree(box);
  ASSERT_EQ(box.Run({"a", "arch", "t"}).exitCode, 0);
  const std::string archive = box.ReadFile("arch.zel");
  std::vector<std::string> variants;
  const std::string descriptor = Counted(kLz0);
  std::size_t found = 0;
  for (std::size_t at = archive.find(descriptor); at != std::string::npos && found < 15;
       at = archive.find(descriptor, at + 1), ++found) {
    if (found % 3 != 0) continue;  // blocks of different entries
    std::string v = archive;
    v.replace(at + 9, 2, U16(0));
    variants.push_back(v);
    v = archive;
    v.replace(at + 11, 2, U16(0xFFFF));
    variants.push_back(v);
    v = archive;
    v[at + 2] = 'Q';
    variants.push_back(v);
  }
  ASSERT_EQ(variants.size(), 15u);
  for (int i = 0; i < 8; ++i) {
    std::string v = archive;
    const std::size_t at = 5 + (archive.size() - 20) * static_cast<std::size_t>(i) / 8;
    v[at] = static_cast<char>(v[at] ^ 0xFF);
    variants.push_back(v);
  }
  int damaged = 0;
  for (std::size_t variant = 0; variant < variants.size(); ++variant) {
    SCOPED_TRACE("variant " + std::to_string(variant));
    box.WriteFile("damaged.zel", variants[variant]);
    const std::vector<std::string> args = variant % 4 == 3
                                              ? std::vector<std::string>{"e", "../damaged", "*.h"}
                                              : std::vector<std::string>{"x", "../damaged"};
    std::map<std::string, std::pair<std::string, std::time_t>> restored[2];
    RunResult runs[2];
    for (int i = 0; i < 2; ++i) {
      UseThreads(i == 0 ? "1" : "8");
      const std::string out = "o" + std::to_string(variant) + "-" + std::to_string(i);
      box.MakeDir(out);
      runs[i] = box.Run(args, out);
      restored[i] = Snapshot(box, out);
    }
    damaged += runs[0].out.find("Uszkodzone") != std::string::npos;
    EXPECT_EQ(runs[1].out, runs[0].out);
    EXPECT_EQ(runs[1].exitCode, runs[0].exitCode);
    EXPECT_TRUE(restored[1] == restored[0]);
  }
  EXPECT_GE(damaged, 8);  // the variants do reach the damage rules
}

TEST(Threads, ExactBytesHoldOnManyThreads) {
  Sandbox box;
  UseThreads("8");
  box.MakeDir("EMPTY");
  box.Run({"a", "-m0", "arch"});
  box.WriteFile("A.TXT", "abc", kJune, 0644);
  box.Run({"a", "-m0", "arch"});
  EXPECT_EQ(box.ReadFile("arch.zel"),
            Archive({Entry("EMPTY\\", "Archive", std::string(1, '\0')),
                     Entry("A.TXT", "Archive",
                           FileFields(3, 0x20, kJune1999) + std::string(1, '\0') + "abc")}));

  // Packed, stored, packed: the third block carries the one-byte descriptor, also when the
  // blocks are coded on different threads.
  box.WriteFile("m/mixed.bin", Text(16384) + Random(16384, 1) + Text(16384), kJune);
  const RunResult r = box.Run({"a", "mixed", "m"});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const std::string a = box.ReadFile("mixed.zel");
  const std::size_t first = a.find(Counted(kLz0) + U16(16384));
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(a.find(std::string(1, '\0') + U16(16384) + Random(16384, 1), first), std::string::npos);
  EXPECT_NE(a.find(std::string("\x01\x00", 2) + U16(16384), first + 9), std::string::npos);
  EXPECT_EQ(a.find(Counted(kLz0), first + 1), std::string::npos);
}

TEST(Threads, InterruptedPackingAndUnpackingLeaveNothingBehind) {
  // Under Wine a break that lands while the process ends with threads running is now and then
  // taken as a kill (exit status 137), which says nothing about the program.
  SKIP_FOR_WINDOWS_PROGRAMS("a break among running threads, which Wine may turn into a kill");
  Sandbox box;
  box.WriteFile("d/small.txt", "small");
  box.Run({"a", "arch", "d"});
  const std::string before = box.ReadFile("arch.zel");
  box.WriteFile("d/zbig.bin", Random(40 << 20, 3));
  UseThreads("8");
  const auto copyGrew = box.NewFileGrew(".", {"arch.zel", "d"}, 1u << 20);
  RunResult r = box.RunInterrupted({"a", "-ml7", "arch", "d"}, copyGrew);
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(box.ReadFile("arch.zel"), before);
  EXPECT_EQ(box.List(), (std::vector<std::string>{"arch.zel", "d"}));

  // The big file comes after the small one: that one is restored, the big one keeps its old
  // contents. Decoding is too quick to be caught from outside, so the break comes when the
  // archive is read halfway through the big file's data.
  ASSERT_EQ(box.Run({"a", "full", "d"}).exitCode, 0);
  box.WriteFile("o/d/zbig.bin", "the old file", kJune);
  const std::string halfway = std::to_string(box.ReadFile("full.zel").size() / 2);
  r = box.RunHooked({"x", "../full"}, "full.zel|" + halfway + "|signal:2", "o");
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(box.ReadFile("o/d/zbig.bin"), "the old file");
  EXPECT_EQ(box.ReadFile("o/d/small.txt"), "small");
  EXPECT_EQ(box.List("o/d"), (std::vector<std::string>{"small.txt", "zbig.bin"}));
}

}  // namespace
}  // namespace zelt::e2e
