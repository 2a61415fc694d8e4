// A temporary directory tree that the test process works in: created empty, made the current
// directory, and removed (with the old current directory restored) at the end.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/output.h"
#include "console/progress.h"
#include "select/command_settings.h"
#include "select/file_queue.h"

namespace zelt::test_support {

inline void ClearQueue() {
  while (!QueueEmpty()) RemoveCurrent();
}

class TempTree {
 public:
  TempTree() {
    char old[PATH_MAX];
    EXPECT_NE(getcwd(old, sizeof old), nullptr);
    oldCwd_ = old;
    std::string pattern = (std::filesystem::temp_directory_path() / "zelt-test-XXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    EXPECT_EQ(chdir(root_.c_str()), 0);
  }
  ~TempTree() {
    EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
    std::error_code ignored;
    // Read-only directories made by a test must not keep their contents alive.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(root_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& Root() const { return root_; }

  // Paths are host paths (UTF-8, '/') relative to the root.
  static void File(const std::string& path, std::size_t size = 0) {
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
  }
  static void Dir(const std::string& path) { std::filesystem::create_directories(path); }
  static void Link(const std::string& target, const std::string& path) {
    std::filesystem::create_symlink(target, path);
  }

 private:
  std::string oldCwd_;
  std::string root_;
};

// Settings, queue and counters as at the start of a run.
class FreshRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettings();
    ClearQueue();
    progress.totalBytes = 0;
  }
  void TearDown() override {
    ClearQueue();
    ResetSettings();
  }
};

}  // namespace zelt::test_support
