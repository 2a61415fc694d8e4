// An update that would write the archive again byte for byte writes nothing: the archive keeps
// its inode and time, and the same lines are printed. Every update that changes a byte still
// replaces it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "tests/e2e/archive_bytes.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/test_data.h"

namespace zelt::e2e {
namespace {

// Each case packs a small tree in its own sandbox, sets the archive's time back, records its bytes
// and inode, then runs the packer again and compares. Bytes alone cannot tell an untouched archive
// from one rewritten identically, so inode and time are compared too. The last test starts from
// hand-built archives instead and checks only the resulting bytes.
const std::time_t kJune = UtcTime(1999, 6, 15, 12, 30, 0);
// Far from the time of any run, so a rewritten archive cannot carry it by chance.
const std::time_t kLongAgo = UtcTime(2001, 1, 1, 0, 0, 0);

// A failed stat is recorded as a test failure but does not stop the test; the zeroed struct then
// yields inode 0.
ino_t InodeOf(const Sandbox& box, const std::string& name) {
  struct stat st {};
  EXPECT_EQ(stat(box.Path(name).c_str(), &st), 0);
  return st.st_ino;
}

// The files share one fixed time, so a case can make a single file older or newer by an offset
// from it. The empty file and the empty directory cover entries without data.
void MakeTree(const Sandbox& box) {
  box.WriteFile("d/a.txt", Text(40000), kJune);
  box.WriteFile("d/b.bin", Random(5000, 2), kJune);
  box.WriteFile("d/empty", "", kJune);
  box.MakeDir("d/sub");
}

TEST(UnchangedUpdate, WritesNothingWhenNoByteWouldChange) {
  struct Case {
    const char* what;
    std::function<void(const Sandbox&)> change;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"the same tree", [](const Sandbox&) {}, {"a", "arch", "d"}},
      {"the current directory, by default", [](const Sandbox&) {}, {"a", "arch"}},
      {"a file older on disk than its entry",
       [](const Sandbox& box) { box.SetTime("d/a.txt", kJune - 3600); },
       {"a", "arch", "d"}},
      {"only some of the files named", [](const Sandbox&) {}, {"a", "arch", "d/b.bin"}},
      {"a name that finds nothing", [](const Sandbox&) {}, {"a", "arch", "d/*.none"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    MakeTree(box);
    ASSERT_EQ(box.Run({"a", "arch", "d"}).exitCode, 0);
    // Only the current-directory case has two arguments. Its baseline is packed with the same
    // selection of files that the checked run will use.
    if (c.args.size() == 2) {
      // The archive packed from inside the tree's parent holds the same names.
      ASSERT_EQ(box.Run({"a", "-a", "arch"}).exitCode, 0);
    }
    c.change(box);
    // Must follow the last packing run, which would stamp the archive anew.
    box.SetTime("arch.zel", kLongAgo);
    const std::string before = box.ReadFile("arch.zel");
    const ino_t inode = InodeOf(box, "arch.zel");

    const RunResult r = box.Run(c.args);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // Rounded up to whole kB: 1024 bytes give 1, 1025 give 2.
    const std::string size = std::to_string((before.size() + 1023) / 1024);
    // The blank lines follow the heading directly, so a file name printed between them would break
    // the match.
    EXPECT_NE(r.out.find("Uaktualniam paczkę arch.zel\n\n\n"), std::string::npos) << r.out;
    // The number is right-aligned in seven columns: "12" gets five spaces before it.
    EXPECT_NE(r.out.find("->" + std::string(7 - size.size(), ' ') + size + " kB\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(box.ReadFile("arch.zel"), before);
    EXPECT_EQ(InodeOf(box, "arch.zel"), inode);
    EXPECT_EQ(box.TimeOf("arch.zel"), kLongAgo);
    // A temporary file left behind would show up here.
    EXPECT_EQ(box.List(), (std::vector<std::string>{"arch.zel", "d"}));
  }
}

TEST(UnchangedUpdate, EveryChangeStillReplacesTheArchive) {
  struct Case {
    const char* what;
    std::function<void(const Sandbox&)> change;
    std::vector<std::string> args;
  };
  // The stub case names arch.zel in full, and the checks below look for the result under that
  // name.
  const std::vector<Case> cases = {
      {"a new file",
       [](const Sandbox& box) { box.WriteFile("d/new.txt", "new", kJune); },
       {"a", "arch", "d"}},
      {"a newer file",
       [](const Sandbox& box) { box.SetTime("d/b.bin", kJune + 3600); },
       {"a", "arch", "d"}},
      {"a new directory", [](const Sandbox& box) { box.MakeDir("d/sub/more"); }, {"a", "arch", "d"}},
      {"-a", [](const Sandbox&) {}, {"a", "-a", "arch", "d"}},
      {"a comment",
       [](const Sandbox& box) { box.WriteFile("c.txt", "note"); },
       {"a", "-zc.txt", "arch", "d"}},
      {"a stub",
       [](const Sandbox& box) { box.WriteFile("stub.sfx", "MZ stub"); },
       {"a", "-s./stub", "arch.zel", "d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    MakeTree(box);
    ASSERT_EQ(box.Run({"a", "arch", "d"}).exitCode, 0);
    c.change(box);
    box.SetTime("arch.zel", kLongAgo);
    const std::string before = box.ReadFile("arch.zel");
    const ino_t inode = InodeOf(box, "arch.zel");
    const RunResult r = box.Run(c.args);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(InodeOf(box, "arch.zel"), inode);
    EXPECT_NE(box.TimeOf("arch.zel"), kLongAgo);
    // With -a the tree is unchanged, so the new archive may equal the old one; only inode and time
    // show the rewrite. The std::string makes this compare text, not pointers.
    if (std::string(c.what) != "-a") {
      EXPECT_TRUE(box.ReadFile("arch.zel") != before);
    }
  }
}

// The stored entry already holds the text that is on disk, so the surplus bytes are what the
// update has to remove.
TEST(UnchangedUpdate, BytesTheCopyWouldDropAreAChange) {
  // 3 is the length of "abc", 0x20 the archive attribute.
  const std::string file = FileFields(3, 0x20, kJune1999) + std::string(1, '\0') + "abc";
  struct Case {
    const char* what;
    std::string archive;
  };
  const std::string plain = Archive({Entry("A.TXT", "Archive", file)});
  const std::string withForeign =
      Archive({Entry("A.TXT", "Archive", file), Entry("X", "Other", std::string(1, '\0'))});
  // Bytes between the end mark and the trailer.
  std::string gap = plain;
  // Inserting 9 bytes before the end keeps the trailer last: in a 100-byte archive the five extra
  // bytes go in at 91 and the trailer moves to 96.
  gap.insert(gap.size() - 9, std::string(1, '\0') + "junk");
  const std::vector<Case> cases = {{"an entry of another type", withForeign},
                                   {"bytes behind the end mark", gap}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.WriteFile("A.TXT", "abc", kJune);
    box.WriteFile("arch.zel", c.archive);
    const RunResult r = box.Run({"a", "arch", "A.TXT"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // Both cases must end as the same plain archive, so the surplus is gone and nothing else
    // differs.
    EXPECT_EQ(box.ReadFile("arch.zel"), plain);
  }
}

}  // namespace
}  // namespace zelt::e2e
