// Extraction raced by another process: while a large archive is extracted, a helper swaps the
// directories it writes into for links to a directory outside (renaming each real one aside
// first), either once its first file stands or right after it was made. Nothing may land
// outside; every entry is restored (in the real directory, wherever it was moved) or refused
// with " <- Niedozwolona ścieżka!", and the exit code is 1 exactly when one was refused.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/archive_bytes.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/sfx_archive.h"

namespace zelt::e2e {
namespace {

constexpr int kDirectories = 10;
constexpr int kFilesEach = 30;
constexpr int kTrials = 20;

std::string Dir(int d) { return "d" + std::to_string(d / 10) + std::to_string(d % 10); }
std::string File(int f) { return "f" + std::to_string(f / 10) + std::to_string(f % 10) + ".txt"; }
std::string Data(int d, int f) { return "data of " + Dir(d) + "/" + File(f) + "\n"; }

std::vector<std::string> Entries(int directories = kDirectories) {
  std::vector<std::string> entries;
  for (int d = 0; d < directories; ++d)
    for (int f = 0; f < kFilesEach; ++f) {
      const std::string data = Data(d, f);
      entries.push_back(Entry(Dir(d) + "\\" + File(f), "Archive",
                              FileFields(static_cast<std::uint32_t>(data.size()), 0x20, kJune1999) +
                                  std::string(1, '\0') + data));
    }
  return entries;
}

bool HasEntries(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return false;
  bool found = false;
  while (const dirent* e = readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") found = true;
  closedir(d);
  return found;
}

// Swaps each directory of `root` (or only the one named `only`) for a link to `outside`, once,
// until `running` turns false; the real directory is renamed to its name + ".moved" first.
void SwapDirectories(const std::string& root, const std::string& only, const std::string& outside,
                     bool afterFirstFile, const std::atomic<bool>& running,
                     std::map<std::string, bool>& swapped) {
  while (running) {
    DIR* d = opendir(root.c_str());
    if (d == nullptr) continue;
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (e->d_type != DT_DIR || name[0] == '.' || name.ends_with(".moved") ||
          swapped.contains(name) || (!only.empty() && name != only))
        continue;
      const std::string path = root + "/" + name;
      if (afterFirstFile && !HasEntries(path)) continue;
      if (rename(path.c_str(), (path + ".moved").c_str()) != 0) continue;
      // The extraction may make the directory again before the link stands: then no link.
      swapped[name] = symlink(outside.c_str(), path.c_str()) == 0;
    }
    closedir(d);
  }
}

std::size_t FilesBelow(const std::string& dir) {
  std::size_t count = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (!e.is_directory()) ++count;
  return count;
}

struct Figures {
  int swaps = 0, refused = 0, restored = 0, outside = 0, runsWithRefusals = 0;
};

TEST(ExtractRace, DirectoriesSwappedForLinksCarryNothingOutside) {
  SKIP_FOR_WINDOWS_PROGRAMS("symbolic links swapped by a POSIX helper");
  const std::vector<std::string> entries = Entries();
  struct Way {
    const char* what;
    bool stub;
  };
  for (const Way way : {Way{"x", false}, Way{"stub", true}}) {
    for (const bool afterFirstFile : {true, false}) {
      const std::string what =
          std::string(way.what) + (afterFirstFile ? ", after a directory's first file"
                                                  : ", right after each directory is made");
      SCOPED_TRACE(what);
      Figures figures;
      for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        Sandbox box;
        box.MakeDir("outside");
        box.MakeDir("run");
        if (way.stub) {
          sfx::WriteSelfExtractor(box, "arch.exe", "", entries);
        } else {
          box.WriteFile("arch.zel", Archive(entries));
        }
        std::atomic<bool> running = true;
        std::map<std::string, bool> swapped;
        std::thread helper(SwapDirectories, box.Path("run"), "", box.Path("outside"),
                           afterFirstFile, std::cref(running), std::ref(swapped));
        const RunResult r = way.stub ? box.Run({"x"}, "run", box.Path("arch.exe"))
                                     : box.Run({"x", "../arch.zel"}, "run");
        running = false;
        helper.join();

        const std::size_t outside = FilesBelow(box.Path("outside"));
        EXPECT_EQ(outside, 0u);
        bool anyRefused = false;
        for (int d = 0; d < kDirectories; ++d)
          for (int f = 0; f < kFilesEach; ++f) {
            const std::string name = Dir(d) + "/" + File(f);
            std::string where = "run/" + name;
            if (!box.Exists(where)) where = "run/" + Dir(d) + ".moved/" + File(f);
            if (box.Exists(where)) {
              EXPECT_EQ(box.ReadFile(where), Data(d, f)) << name;
              ++figures.restored;
            } else {
              EXPECT_NE(r.out.find("\n" + name + " <- Niedozwolona ścieżka!\n"), std::string::npos)
                  << name << " is neither restored nor refused";
              anyRefused = true;
              ++figures.refused;
            }
          }
        EXPECT_EQ(r.exitCode, anyRefused ? 1 : 0) << r.out.substr(0, 2000);
        EXPECT_TRUE(sfx::LeftoverTemporaries(box, "run").empty());
        figures.swaps += static_cast<int>(swapped.size());
        figures.outside += static_cast<int>(outside);
        figures.runsWithRefusals += anyRefused ? 1 : 0;
      }
      std::cout << what << ": " << kTrials << " trials, " << figures.swaps << " swaps, "
                << figures.runsWithRefusals << " runs with refusals, " << figures.refused
                << " entries refused, " << figures.restored << " restored, " << figures.outside
                << " files outside\n";
    }
  }
}

// e writes every file straight into its destination, which the user named and which may itself
// be a link: swapped after its first file, the files go on into the directory it was.
TEST(ExtractRace, ADestinationSwappedDuringEKeepsItsFilesInside) {
  SKIP_FOR_WINDOWS_PROGRAMS("symbolic links swapped by a POSIX helper");
  constexpr int kDirectoriesForE = 4;
  const std::vector<std::string> entries = Entries(kDirectoriesForE);
  int outsideTotal = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE(trial);
    Sandbox box;
    box.MakeDir("outside");
    box.WriteFile("arch.zel", Archive(entries));
    std::atomic<bool> running = true;
    std::map<std::string, bool> swapped;
    std::thread helper(SwapDirectories, box.Dir(), "out", box.Path("outside"), true,
                       std::cref(running), std::ref(swapped));
    // The file names repeat in every directory: -a lets each replace the one before.
    const RunResult r = box.Run({"e", "-a", "arch.zel", "out/"});
    running = false;
    helper.join();
    const std::size_t outside = FilesBelow(box.Path("outside"));
    outsideTotal += static_cast<int>(outside);
    EXPECT_EQ(outside, 0u);
    EXPECT_EQ(r.exitCode, 0) << r.out.substr(0, 2000);
    const std::string in = swapped.empty() ? "out/" : "out.moved/";
    for (int f = 0; f < kFilesEach; ++f)
      EXPECT_EQ(box.ReadFile(in + File(f)), Data(kDirectoriesForE - 1, f)) << File(f);
  }
  std::cout << "e: " << kTrials << " trials, " << outsideTotal << " files outside\n";
}

}  // namespace
}  // namespace zelt::e2e
