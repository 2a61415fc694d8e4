// A temporary directory tree that the test process works in: created empty, made the current
// directory, and removed (with the old current directory restored) at the end.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/output.h"
#include "console/progress.h"
#include "fs/platform.h"
#include "select/command_settings.h"
#include "tests/unit/temp_dir.h"

namespace zelt::test_support {

// A host path from UTF-8 text, on every host (a plain string would be the ANSI code page on
// Windows).
inline std::filesystem::path HostFile(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// An expected line of output: the POSIX host shows '/' for the system's '\', Windows '\'.
inline std::string Shown(std::string text) {
  for (char& c : text)
    if (c == '/') c = kShownSeparator;
  return text;
}

class TempTree {
 public:
  TempTree() {
    oldCwd_ = std::filesystem::current_path();
    root_ = std::filesystem::canonical(MakeTempDir("zelt-test-")).string();
    std::filesystem::current_path(root_);
  }
  ~TempTree() {
    std::filesystem::current_path(oldCwd_);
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
    const auto parent = HostFile(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream(HostFile(path), std::ios::binary) << std::string(size, 'x');
  }
  static void Dir(const std::string& path) { std::filesystem::create_directories(HostFile(path)); }
  static void Link(const std::string& target, const std::string& path) {
    std::filesystem::create_symlink(HostFile(target), HostFile(path));
  }

 private:
  std::filesystem::path oldCwd_;
  std::string root_;
};

// Settings and counters as at the start of a run.
class FreshRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettings();
    progress.totalBytes = 0;
  }
  void TearDown() override { ResetSettings(); }
};

}  // namespace zelt::test_support
