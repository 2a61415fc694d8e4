// Every file call of a small run made to fail, one at a time: the Nth open, read, write, sync,
// rename, close, directory creation, time setting and attribute setting, for every N that the run
// makes, through a test build of the programs whose host layer fails the call asked for
// (tests/hooks/host_fault_shim.cpp). After each such run every file is either as it was before
// or as a run without the fault leaves it (an archive is never half new, a restored file never
// half written), no other file exists (no temporary file is left), and either the run did
// exactly what the faultless one does or it says so in exactly one new line and ends with exit
// code 1.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/test_data.h"

namespace zelt::e2e {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kKinds = {"open",  "read",  "write",   "sync",   "rename",
                                         "close", "mkdir", "settime", "setattr"};

// What a run leaves: every file and directory below the sandbox with what matters of it.
struct Node {
  bool directory = false;
  std::string contents;
  mode_t mode = 0;
  std::time_t time = 0;
  bool operator==(const Node&) const = default;
};
using Tree = std::map<std::string, Node>;

Tree TreeOf(const std::string& root) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(entry.path(), root).string();
    struct stat st;
    if (lstat(entry.path().c_str(), &st) != 0) continue;
    Node node;
    node.directory = S_ISDIR(st.st_mode);
    node.mode = st.st_mode & 07777;
    if (!node.directory) {
      // The times that matter are those the test gave and those restored from an archive, all
      // long past; a file the run wrote has the time of its run, which no other run shares.
      if (st.st_mtime < UtcTime(2020, 1, 1, 0, 0, 0)) node.time = st.st_mtime;
      std::ifstream in(entry.path(), std::ios::binary);
      node.contents.assign(std::istreambuf_iterator<char>(in), {});
    }
    tree[relative] = node;
  }
  return tree;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of `run` that `clean` does not have (as many times as they stand there), but for
// the sizes line, whose figures change with what was done.
std::vector<std::string> NewLines(const std::string& run, const std::string& clean) {
  std::vector<std::string> have = Lines(run), had = Lines(clean), added;
  std::erase_if(have, [](const std::string& line) {
    return line.find(" kB   -> ") != std::string::npos ||
           line.find(" kB   <- ") != std::string::npos;
  });
  std::sort(have.begin(), have.end());
  std::sort(had.begin(), had.end());
  std::set_difference(have.begin(), have.end(), had.begin(), had.end(), std::back_inserter(added));
  return added;
}

// The (name, record) pairs of an archive that has no stub.
std::map<std::string, std::string> Records(const std::string& a) {
  std::map<std::string, std::string> records;
  const auto byte = [&](std::size_t p) { return static_cast<unsigned char>(a.at(p)); };
  std::size_t p = 4;
  p += 1 + byte(p);
  while (byte(p) != 0) {
    const std::string name = a.substr(p + 1, byte(p));
    p += 1 + byte(p);
    const std::size_t length = byte(p) | byte(p + 1) << 8 | byte(p + 2) << 16 |
                               static_cast<std::size_t>(byte(p + 3)) << 24;
    records[name] = a.substr(p + 4, length);
    p += 4 + length;
  }
  return records;
}

// Whether `archive` is what the faultless run makes without the files whose lines in `out` say
// that they could not be packed: sound, every other record as the faultless one has it.
bool NewWithoutFailedFiles(const std::string& archive, const std::string& clean,
                           const std::string& out, const Sandbox& box) {
  if (box.Run({"t", "arch"}).exitCode != 0) return false;
  std::vector<std::string> failed;
  for (std::string line : Lines(out)) {
    const std::size_t mark = line.find(" <- ");
    if (mark == std::string::npos) continue;
    line.resize(mark);
    std::replace(line.begin(), line.end(), '/', '\\');
    failed.push_back(line == "opis.txt" ? "Comment" : line);
  }
  const auto records = Records(archive);
  for (const auto& [name, record] : Records(clean)) {
    const bool hasFailed = std::find(failed.begin(), failed.end(), name) != failed.end();
    const auto found = records.find(name);
    if (!hasFailed && (found == records.end() || found->second != record)) return false;
  }
  for (const auto& [name, record] : records)
    if (!Records(clean).contains(name)) return false;
  return true;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Scenario {
  std::string name;
  std::function<void(const Sandbox&)> setUp;  // the state before the run
  std::vector<std::string> args;
  std::string cwd = ".";
  bool stub = false;  // runs the self-extracting file "setup.exe" in place of the packer
};

struct Outcome {
  int calls = 0;
  int kept = 0;      // exit 1, its line, every file as before
  int mixed = 0;     // exit 1, its line, some files as before and some as after (x: per file)
  int finished = 0;  // exit 1, its line, the work done all the same
  int harmless = 0;  // exit 0, the same lines and the same result as without the fault
  std::vector<std::string> faults;
};

class HostFaults : public ::testing::Test {
 protected:
  void SetUp() override { SKIP_FOR_WINDOWS_PROGRAMS("the fault layer is one of the POSIX host"); }
  static void SetUpTestSuite() {
    setenv("ZELT_THREADS", "1", 1);  // the calls come in one order
  }
  static void TearDownTestSuite() {
    unsetenv("ZELT_THREADS");
    unsetenv("ZELT_FAULT");
    unsetenv("ZELT_FAULT_LOG");
  }

  // Runs the scenario in a fresh sandbox, with `fault` ("" for none); the log of its calls goes
  // to `log`.
  static RunResult RunOnce(const Scenario& s, const Sandbox& box, const std::string& fault,
                           const std::string& log) {
    s.setUp(box);
    fs::remove(log);
    setenv("ZELT_FAULT_LOG", log.c_str(), 1);
    if (fault.empty()) {
      unsetenv("ZELT_FAULT");
    } else {
      setenv("ZELT_FAULT", fault.c_str(), 1);
    }
    RunResult r = box.Run(s.args, s.cwd, s.stub ? box.Path("setup.exe") : ZELT_FAULTY_BINARY);
    unsetenv("ZELT_FAULT");
    unsetenv("ZELT_FAULT_LOG");
    return r;
  }

  static Outcome FailEveryCall(const Scenario& s, std::string& cleanLog) {
    const Sandbox logs;
    const std::string log = logs.Path("calls.log");
    Tree before, after;
    RunResult clean;
    {
      const Sandbox box;
      s.setUp(box);
      before = TreeOf(box.Dir());
      clean = RunOnce(s, box, "", log);
      after = TreeOf(box.Dir());
    }
    EXPECT_EQ(clean.exitCode, 0) << s.name << "\n" << clean.out;
    cleanLog = Slurp(log);
    Outcome outcome;
    for (const std::string& kind : kKinds) {
      const auto lines = Lines(cleanLog);
      const long total = std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.starts_with(kind + " ");
      });
      for (long n = 1; n <= total; ++n) {
        const std::string fault = kind + ":" + std::to_string(n);
        const Sandbox box;
        const RunResult r = RunOnce(s, box, fault, log);
        const std::string calls = Slurp(log);
        ++outcome.calls;
        const Tree tree = TreeOf(box.Dir());
        std::string what = s.name + ", " + fault + ": ";
        const auto report = [&](const std::string& fault) {
          outcome.faults.push_back(what + fault + "\n  lines: " + r.out.substr(kBanner.size()) +
                                   "  exit " + std::to_string(r.exitCode));
        };
        if (calls.find(" FAILED\n") == std::string::npos) {
          report("the failing call was not made (the calls are not in one order)");
          continue;
        }
        bool allBefore = true, allAfter = true, sound = true;
        for (const auto& [name, node] : tree) {
          const auto was = before.find(name), will = after.find(name);
          const bool asBefore = was != before.end() && was->second == node;
          const bool asAfter = will != after.end() && will->second == node;
          allBefore = allBefore && asBefore;
          allAfter = allAfter && asAfter;
          // A directory that the faultless run makes may stand, with any mode, as it is made.
          const bool madeDirectory = node.directory && will != after.end();
          const bool partArchive =
              name == "arch.zel" && !s.stub && s.args[0] == "a" && will != after.end() &&
              NewWithoutFailedFiles(node.contents, will->second.contents, r.out, box);
          if (!asBefore && !asAfter && !madeDirectory && !partArchive) {
            report(name + (was == before.end() && will == after.end() ? " should not exist"
                                                                      : " is neither old nor new"));
            sound = false;
          }
        }
        allBefore = allBefore && tree.size() == before.size();
        allAfter = allAfter && tree.size() == after.size();
        const std::vector<std::string> added = NewLines(r.out, clean.out);
        if (r.exitCode == 0) {
          if (sound && (!allAfter || r.out != clean.out))
            report("exit code 0, but the result differs from the faultless run's");
          else if (sound)
            ++outcome.harmless;
          continue;
        }
        if (r.exitCode != 1) report("exit code " + std::to_string(r.exitCode));
        if (added.size() != 1) report(std::to_string(added.size()) + " new lines");
        if (!sound || r.exitCode != 1 || added.size() != 1) continue;
        if (allBefore) {
          ++outcome.kept;
        } else if (allAfter) {
          ++outcome.finished;
        } else {
          ++outcome.mixed;
        }
      }
    }
    return outcome;
  }

  static void Check(const Scenario& s, std::string* cleanLog = nullptr) {
    std::string log;
    const Outcome o = FailEveryCall(s, log);
    if (cleanLog != nullptr) *cleanLog = log;
    std::ostringstream table;
    table << s.name << ": " << o.calls << " calls failed; old kept " << o.kept << ", part done "
          << o.mixed << ", done " << o.finished << ", no effect " << o.harmless << ", faults "
          << o.faults.size();
    std::cout << table.str() << "\n";
    EXPECT_GT(o.calls, 0) << s.name;
    for (const std::string& fault : o.faults) ADD_FAILURE() << fault;
  }
};

// d/a.txt compressible text, d/b.bin several blocks that do not pack, d/sub/c.txt read-only,
// d/e.txt empty.
void SourceTree(const Sandbox& box) {
  const std::time_t june = UtcTime(1999, 6, 15, 12, 30, 0);
  box.WriteFile("d/a.txt", Text(3000), june);
  box.WriteFile("d/b.bin", Random(40000, 3), june);
  box.WriteFile("d/sub/c.txt", Text(700), june, 0444);
  box.WriteFile("d/e.txt", "", june);
  box.WriteFile("opis.txt", "Komentarz paczki\n", june);
}

// Archive bytes made once by the packer of this build from the source tree.
const std::string& MadeArchive(const std::vector<std::string>& args, const std::string& file) {
  static std::map<std::string, std::string> made;
  std::string key;
  for (const auto& a : args) key += a + " ";
  auto found = made.find(key);
  if (found == made.end()) {
    const Sandbox box;
    SourceTree(box);
    box.WriteFile("stub.sfx", Slurp(ZELT_FAULTY_SFX_BINARY));
    const RunResult r = box.Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    found = made.emplace(key, box.ReadFile(file)).first;
  }
  return found->second;
}

const std::string& Archive() { return MadeArchive({"a", "-zopis.txt", "arch", "d"}, "arch.zel"); }

void TreeAndArchive(const Sandbox& box) {
  SourceTree(box);
  box.WriteFile("arch.zel", Archive(), 0, 0644);
}

// The new archive reaches the disk, whole, before it takes the old one's name.
void ExpectSyncedBeforeItsRename(const std::string& log) {
  const auto lines = Lines(log);
  const auto rename = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.starts_with("rename ") && l.ends_with(" > arch.zel");
  });
  ASSERT_NE(rename, lines.end()) << log;
  const std::string temp = rename->substr(7, rename->size() - 7 - 11);
  const auto sync = std::find(lines.begin(), rename, "sync " + temp);
  ASSERT_NE(sync, rename) << "no sync of " << temp << " before its rename:\n" << log;
  EXPECT_EQ(std::find(sync, rename, "write " + temp), rename) << "written after its sync:\n" << log;
}

TEST_F(HostFaults, AddingANewArchive) {
  std::string log;
  Check({"a", SourceTree, {"a", "-zopis.txt", "arch", "d"}}, &log);
  ExpectSyncedBeforeItsRename(log);
}

// A file large enough that the pool's threads read its blocks (stored, in blocks of 32 kB, so
// that the reads are few): a read that fails on one of them is noticed all the same. The calls
// come in another order each time, but not in another number.
TEST_F(HostFaults, AddingWithThePoolReading) {
  setenv("ZELT_THREADS", "3", 1);
  Check({"a, 3 threads",
         [](const Sandbox& box) {
           box.WriteFile("d/big.bin", Random(1100000, 9), UtcTime(1999, 6, 15, 12, 30, 0));
           box.WriteFile("d/a.txt", Text(3000), UtcTime(1999, 6, 15, 12, 30, 0));
         },
         {"a", "-m0", "arch", "d"}});
  setenv("ZELT_THREADS", "1", 1);
}

TEST_F(HostFaults, Updating) {
  Check({"a update",
         [](const Sandbox& box) {
           TreeAndArchive(box);
           box.WriteFile("d/a.txt", Text(3500), UtcTime(2001, 1, 1, 0, 0, 0));
           box.WriteFile("d/new.txt", "nowy", UtcTime(2001, 1, 1, 0, 0, 0));
         },
         {"a", "arch", "d"}});
}

TEST_F(HostFaults, Deleting) {
  std::string log;
  Check({"d", TreeAndArchive, {"d", "arch", "d/a.txt"}}, &log);
  ExpectSyncedBeforeItsRename(log);
}

TEST_F(HostFaults, DeletingInPlace) {
  Check({"d -n", TreeAndArchive, {"d", "-n", "arch", "d/a.txt"}});
}

// Into a destination that holds an older a.txt (replaced through a file beside it) and none of
// the others (created under their names, with their directory).
void ArchiveAndOlderFile(const Sandbox& box) {
  box.WriteFile("arch.zel", Archive(), 0, 0644);
  box.WriteFile("out/d/a.txt", "stare", UtcTime(1990, 1, 1, 0, 0, 0), 0644);
}

TEST_F(HostFaults, Extracting) { Check({"x", ArchiveAndOlderFile, {"x", "arch", "out/"}}); }

TEST_F(HostFaults, TheStubExtracting) {
  Check({"stub",
         [](const Sandbox& box) {
           box.WriteFile("setup.exe",
                         MadeArchive({"a", "-s./stub", "-zopis.txt", "setup", "d"}, "setup.exe"), 0,
                         0755);
           box.WriteFile("out/d/a.txt", "stare", UtcTime(1990, 1, 1, 0, 0, 0), 0644);
         },
         {"x"},
         "out",
         true});
}

// With one thread no command starts a thread (a host without threads runs the same path); with
// more, every command but d starts the pool's threads, and they show in the log.
TEST_F(HostFaults, OneThreadStartsNoThread) {
  const std::vector<Scenario> runs = {
      {"a", SourceTree, {"a", "-zopis.txt", "arch", "d"}},
      {"a update", TreeAndArchive, {"a", "-a", "arch", "d"}},
      {"x", ArchiveAndOlderFile, {"x", "arch", "out/"}},
      {"t", TreeAndArchive, {"t", "arch"}},
      {"r", TreeAndArchive, {"r", "arch", "nowa"}},
      {"d", TreeAndArchive, {"d", "arch", "d/a.txt"}},
  };
  const Sandbox logs;
  const std::string log = logs.Path("calls.log");
  for (const char* threads : {"1", "3"}) {
    setenv("ZELT_THREADS", threads, 1);
    for (const Scenario& s : runs) {
      const Sandbox box;
      const RunResult r = RunOnce(s, box, "", log);
      EXPECT_EQ(r.exitCode, 0) << s.name << "\n" << r.out;
      const bool started = Slurp(log).find("thread start\n") != std::string::npos;
      const bool pooled = s.name != "d";  // d moves entries as they are
      EXPECT_EQ(started, threads[0] != '1' && pooled) << s.name << ", " << threads << " threads";
    }
  }
  setenv("ZELT_THREADS", "1", 1);
}

}  // namespace
}  // namespace zelt::e2e
