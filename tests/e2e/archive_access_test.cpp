// How the commands reach an archive: a name that cannot be opened, read or is no regular file is
// never taken for a missing archive; one writer at a time; readers wait while d -n changes the
// archive in place; an archive named through a symbolic link is replaced at the link's target.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/archive_bytes.h"
#include "tests/e2e/harness.h"

namespace zelt::e2e {
namespace {

// The body is the fields, a zero byte where the next field's tag count would stand, then the data
// unpacked. FileEntry("A.TXT", "first") has a 46-byte body: 1 reserved, 8 for the type, 31 of
// fields, the zero byte and 5 of data.
std::string FileEntry(const std::string& name, const std::string& data) {
  return Entry(name, "Archive",
               FileFields(static_cast<std::uint32_t>(data.size()), 0x20, kJune1999) +
                   std::string(1, '\0') + data);
}

// The names are in upper case while the commands say a.txt, so the delete cases pass only if names
// are matched without regard to case.
const std::string kArchive = Archive({FileEntry("A.TXT", "first"), FileEntry("B.TXT", "second")});

// Every command that names an archive, with what it adds or removes.
const std::vector<std::vector<std::string>> kCommands = {{"a", "arch.zel", "new.txt"},
                                                         {"d", "arch.zel", "a.txt"},
                                                         {"d", "-n", "arch.zel", "a.txt"},
                                                         {"d", "arch.zel"},
                                                         {"l", "arch.zel"},
                                                         {"x", "arch.zel", "out/"},
                                                         {"e", "arch.zel", "out/"},
                                                         {"t", "arch.zel"}};

std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
  return text;
}

// Names in the sandbox other than those the test made: a temporary file, an output directory.
std::vector<std::string> Strays(const Sandbox& box, const std::vector<std::string>& made) {
  std::vector<std::string> strays;
  // A name in `made` that is gone from the sandbox is not reported; an empty result proves only
  // that nothing was added.
  for (const std::string& name : box.List())
    if (std::find(made.begin(), made.end(), name) == made.end()) strays.push_back(name);
  return strays;
}

// Each of the three kinds meets all eight commands in a fresh sandbox. For "a" a missing archive
// would mean creating one, so the same refusal is demanded of it as of the readers.
TEST(ArchiveAccess, AnArchiveThatCannotBeOpenedIsNeverTakenForAMissingOne) {
  SKIP_FOR_WINDOWS_PROGRAMS("permission bits, named pipes");
  struct Kind {
    const char* what;
    std::function<void(const Sandbox&)> make;  // puts something at arch.zel
    bool bytes;                                // a file whose bytes must stay
  };
  const Kind kinds[] = {
      {"a file the user may not read",
       [](const Sandbox& box) { box.WriteFile("arch.zel", kArchive, 0, 0200); }, true},
      {"a directory", [](const Sandbox& box) { box.MakeDir("arch.zel"); }, false},
      {"a named pipe",
       [](const Sandbox& box) { ASSERT_EQ(mkfifo(box.Path("arch.zel").c_str(), 0666), 0); }, false},
  };
  for (const Kind& kind : kinds) {
    for (const std::vector<std::string>& args : kCommands) {
      SCOPED_TRACE(std::string(kind.what) + ": " + Joined(args));
      Sandbox box;
      chmod(box.Dir().c_str(), 0777);  // the unprivileged user may write the directory
      box.WriteFile("new.txt", "new", 0, 0644);
      kind.make(box);
      // A blocking open of the pipe for reading would hang here, since no writer ever comes.
      const RunResult r = box.RunAsUnprivileged(args);
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(r.out, kBanner + "Nie mogę otworzyć paczki arch.zel\n");
      EXPECT_EQ(Strays(box, {"arch.zel", "new.txt"}), std::vector<std::string>{});
      if (kind.bytes) {
        // Mode 0200 has no read bit, so it is widened before the test reads the bytes back.
        chmod(box.Path("arch.zel").c_str(), 0600);
        EXPECT_EQ(box.ReadFile("arch.zel"), kArchive);
      }
    }
  }
}

TEST(ArchiveAccess, AnArchiveNamedThroughALinkIsReplacedAtItsTarget) {
  SKIP_FOR_WINDOWS_PROGRAMS("symbolic links");
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> names;  // the entries afterwards
  } cases[] = {
      {{"a", "link.zel", "new.txt"}, {"A.TXT", "B.TXT", "new.txt"}},
      {{"d", "link.zel", "a.txt"}, {"B.TXT"}},
      {{"d", "-n", "link.zel", "a.txt"}, {"B.TXT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    Sandbox box;
    box.WriteFile("store/real.zel", kArchive, 0, 0640);
    box.WriteFile("new.txt", "new");
    // A chain of two links, the first relative to its own directory.
    ASSERT_EQ(symlink("store/hop.zel", box.Path("link.zel").c_str()), 0);
    // The target is resolved against store/, where the link lies, and so means store/real.zel.
    // Resolved against the sandbox's top directory it would name nothing.
    ASSERT_EQ(symlink("real.zel", box.Path("store/hop.zel").c_str()), 0);
    const RunResult r = box.Run(c.args);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    struct stat st;
    // lstat looks at the link itself. A new archive renamed over link.zel would show up here as a
    // regular file.
    ASSERT_EQ(lstat(box.Path("link.zel").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
    ASSERT_EQ(lstat(box.Path("store/hop.zel").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
    // The mode has to survive the replacement: a file newly created with the usual 0666 and umask
    // 022 would have 0644.
    EXPECT_EQ(box.ModeOf("store/real.zel"), 0640u);
    const std::string now = box.ReadFile("store/real.zel");
    for (const std::string name : {"A.TXT", "B.TXT", "new.txt"}) {
      const bool wanted = std::find(c.names.begin(), c.names.end(), name) != c.names.end();
      // The search includes the count byte before the name, so it finds an entry's name field and
      // not just the same letters. Names missing from c.names must be absent: after the delete
      // cases both A.TXT and new.txt are.
      EXPECT_EQ(now.find(Counted(name)) != std::string::npos, wanted) << name;
    }
    // A temporary file left beside the target would appear in this list; the next check covers the
    // directory of the first link.
    EXPECT_EQ(box.List("store"), (std::vector<std::string>{"hop.zel", "real.zel"}));
    EXPECT_EQ(Strays(box, {"link.zel", "new.txt", "store"}), std::vector<std::string>{});
  }
}

// A lock held by the test itself, as another run of the program would hold it.
class HeldLock {
 public:
  // Both kinds of lock belong to the open file description, so they also stand against programs
  // this process starts. O_CLOEXEC keeps such a program from holding a copy of the descriptor,
  // which would keep the lock alive after Release().
  HeldLock(const std::string& path, bool inPlace) : fd_(open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    if (!inPlace) {
      EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0);
      return;
    }
    // The braces zero the whole struct; F_OFD_SETLK demands that l_pid be 0.
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    // One byte at 2^62, far behind the archive's last byte. Locks may lie past the end of a file,
    // so this one covers no data and only serves as a signal; the program has to use the same byte
    // for the reader test to work.
    range.l_start = off_t{1} << 62;
    range.l_len = 1;
    EXPECT_EQ(fcntl(fd_, F_OFD_SETLK, &range), 0);
  }
  ~HeldLock() { Release(); }
  // Closing the only descriptor drops either kind of lock. Setting fd_ to -1 lets the destructor
  // call this again without closing a descriptor number reused meanwhile.
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

TEST(ArchiveAccess, AWriterRefusesWhileAnotherWrites) {
  SKIP_FOR_WINDOWS_PROGRAMS("the lock is taken by this POSIX test");
  for (const std::vector<std::string>& args : kCommands) {
    if (args[0] != "a" && args[0] != "d") continue;
    SCOPED_TRACE(Joined(args));
    Sandbox box;
    box.WriteFile("arch.zel", kArchive);
    box.WriteFile("new.txt", "new");
    HeldLock lock(box.Path("arch.zel"), false);
    // The lock is held until the end of the iteration, so a writer that waited instead of refusing
    // would never return.
    const RunResult r = box.Run(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, kBanner + "Paczka arch.zel jest w użyciu\n");
    EXPECT_EQ(box.ReadFile("arch.zel"), kArchive);
    EXPECT_EQ(Strays(box, {"arch.zel", "new.txt"}), std::vector<std::string>{});
  }
}

TEST(ArchiveAccess, ReadersWaitWhileTheArchiveChangesInPlace) {
  SKIP_FOR_WINDOWS_PROGRAMS("the lock is taken by this POSIX test");
  for (const std::vector<std::string>& args : kCommands) {
    if (args[0] == "a" || args[0] == "d") continue;
    SCOPED_TRACE(Joined(args));
    Sandbox box;
    box.WriteFile("arch.zel", kArchive);
    HeldLock lock(box.Path("arch.zel"), true);
    // Polled while the reader thread still runs, hence atomic. `r` is a plain object because it is
    // read only after join().
    std::atomic<bool> done = false;
    RunResult r;
    std::thread reader([&] {
      r = box.Run(args);
      done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // This must not be an ASSERT: returning here would destroy a thread not yet joined, which ends
    // the whole test program. A slow machine can only let the check pass too easily, not fail it
    // wrongly.
    EXPECT_FALSE(done) << "the reader waits";
    // The release has to come before join(), or the reader would wait for the lock and the test
    // for the reader.
    lock.Release();
    reader.join();
    EXPECT_EQ(r.exitCode, 0) << r.out;
  }
}

// Two runs started together on one archive, each its own change: each change is in the archive
// or its run refused with its line; nothing else is lost, and no temporary file stays.
TEST(ArchiveAccess, ConcurrentWritersLoseNothing) {
  SKIP_FOR_WINDOWS_PROGRAMS("runs many programs at once");
  const std::string big = std::string(1 << 20, 'b');
  const std::vector<std::string> entries = {FileEntry("BIG.BIN", big), FileEntry("A.TXT", "first"),
                                            FileEntry("B.TXT", "second")};
  struct Pair {
    const char* what;
    bool fresh;  // no archive yet: both runs create it
    std::vector<std::string> first, second;
  };
  const Pair pairs[] = {
      {"a | a", false, {"a", "arch", "one.txt"}, {"a", "arch", "two.txt"}},
      {"a | a, new archive", true, {"a", "arch", "one.txt"}, {"a", "arch", "two.txt"}},
      {"a | d", false, {"a", "arch", "one.txt"}, {"d", "arch", "a.txt"}},
      {"d -n | a", false, {"d", "-n", "arch", "a.txt"}, {"a", "arch", "one.txt"}},
  };
  // The entry each command adds (true) or removes (false).
  const auto change = [](const std::vector<std::string>& args) {
    // An add names its new file last; both delete commands in the pairs remove a.txt, stored as
    // A.TXT.
    return std::pair<std::string, bool>(args[0] == "a" ? args.back() : "A.TXT", args[0] == "a");
  };
  for (const Pair& pair : pairs) {
    int refusals = 0;
    for (int trial = 0; trial < 20; ++trial) {
      SCOPED_TRACE(std::string(pair.what) + ", trial " + std::to_string(trial));
      Sandbox box;
      if (!pair.fresh) box.WriteFile("arch.zel", Archive(entries));
      box.WriteFile("one.txt", "one");
      box.WriteFile("two.txt", "two");
      RunResult results[2];
      // Each thread writes its own element of `results`, and both are read only after join(), so
      // no lock is needed.
      std::thread other([&] { results[1] = box.Run(pair.second); });
      results[0] = box.Run(pair.first);
      other.join();
      const std::string now = box.ReadFile("arch.zel");
      for (int i = 0; i < 2; ++i) {
        const std::vector<std::string>& args = i == 0 ? pair.first : pair.second;
        const auto [name, added] = change(args);
        if (results[i].exitCode == 1) {
          ++refusals;
          EXPECT_EQ(results[i].out, kBanner + "Paczka arch.zel jest w użyciu\n") << Joined(args);
          // A refused run must have changed nothing: the name of a refused add is absent, and
          // A.TXT is still there after a refused delete.
          EXPECT_EQ(now.find(Counted(name)) != std::string::npos, !added) << Joined(args);
        } else {
          EXPECT_EQ(results[i].exitCode, 0) << Joined(args) << results[i].out;
          EXPECT_EQ(now.find(Counted(name)) != std::string::npos, added) << Joined(args);
        }
      }
      // No command touches B.TXT or BIG.BIN. The data was stored unpacked, so it can be searched
      // for as it is. A fresh archive never held either entry.
      if (!pair.fresh) {
        EXPECT_NE(now.find(Counted("B.TXT")), std::string::npos);
        EXPECT_NE(now.find(big), std::string::npos);
      }
      EXPECT_EQ(Strays(box, {"arch.zel", "one.txt", "two.txt"}), std::vector<std::string>{});
    }
    // The count depends on timing and is only printed, not checked; it can lie between 0 and 40
    // for each pair.
    std::cout << pair.what << ": 20 pairs, " << refusals << " runs refused as in use\n";
  }
}

// The deleted entry comes first and holds 262144 bytes, so closing the gap moves everything behind
// it. Whether the extraction runs before or after the delete, BIG.BIN and C.TXT must come out
// whole; FIRST.BIN depends on the order and is not checked.
TEST(ArchiveAccess, AnExtractionDuringAnInPlaceDeleteSeesAWholeArchive) {
  SKIP_FOR_WINDOWS_PROGRAMS("runs many programs at once");
  const std::string big = std::string(1 << 20, 'b');
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE(trial);
    Sandbox box;
    box.WriteFile("arch.zel", Archive({FileEntry("FIRST.BIN", std::string(256 << 10, 'f')),
                                       FileEntry("BIG.BIN", big), FileEntry("C.TXT", "last")}));
    RunResult extracted;
    std::thread reader([&] { extracted = box.Run({"x", "arch", "out/"}); });
    const RunResult deleted = box.Run({"d", "-n", "arch", "first.bin"});
    reader.join();
    EXPECT_EQ(deleted.exitCode, 0) << deleted.out;
    EXPECT_EQ(extracted.exitCode, 0) << extracted.out;
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of 1 MB.
    EXPECT_TRUE(box.ReadFile("out/BIG.BIN") == big);
    EXPECT_EQ(box.ReadFile("out/C.TXT"), "last");
  }
}

}  // namespace
}  // namespace zelt::e2e
