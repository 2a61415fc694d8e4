// A fresh, empty directory for a test's files, on every host.
#pragma once
#include <filesystem>
#include <random>
#include <string>

namespace zelt::test_support {

inline std::string MakeTempDir(const std::string& prefix) {
  std::random_device seed;
  std::filesystem::path dir;
  do {
    dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(seed()));
  } while (!std::filesystem::create_directory(dir));
  return dir.string();
}

}  // namespace zelt::test_support
