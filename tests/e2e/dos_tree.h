// The tree of 8.3 names that the DOS tests pack and restore: text, binary, incompressible data,
// an empty and a one-byte file, subdirectories, an empty directory, a read-only file, and a file
// of largest packed blocks.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/test_data.h"

namespace zelt::e2e {

// A 32 768-byte block that the LZ encoder packs at level 0 into 32 757 bytes, the largest
// packed block the format allows in a 32 KiB block: random bytes with a 3-byte repeat 150 back
// at about every 14th position.
inline std::string LargestPackedBlock() {
  std::string s(32768, '\0');
  std::uint32_t x = 132 * 2654435761u + 1;
  for (std::size_t i = 0; i < s.size(); ++i) {
    x = x * 1103515245u + 12345u;
    if (i >= 200 && (x >> 16) % 14 == 0 && i + 3 <= s.size()) {
      for (int k = 0; k < 3; ++k, ++i) s[i] = s[i - 150];
      --i;
      continue;
    }
    s[i] = static_cast<char>(x >> 24);
  }
  return s;
}

inline const std::time_t kTreeTime = UtcTime(2003, 6, 15, 12, 30, 0);

inline const std::vector<std::pair<std::string, std::string>>& TreeFiles() {
  static const std::vector<std::pair<std::string, std::string>> files = [] {
    std::string binary;
    for (int i = 0; i < 30000; ++i) binary += static_cast<char>((i * 7) % 251 ^ (i >> 8));
    return std::vector<std::pair<std::string, std::string>>{
        {"TREE/TEXT.TXT", Text(70000)},
        {"TREE/PROGRAM.BIN", binary},
        {"TREE/NOISE.DAT", Random(40000, 3)},
        {"TREE/EMPTY.DAT", ""},
        {"TREE/ONE.TXT", "x"},
        {"TREE/SUB/DEEP/NOTES.TXT", Text(3000)},
        {"TREE/SUB/RUNS.DAT", std::string(20000, 'z') + Text(500)},
        {"TREE/LARGEST.BIN", LargestPackedBlock() + LargestPackedBlock()},
        {"TREE/READONLY.TXT", "keep me"},
    };
  }();
  return files;
}

inline bool IsReadOnlyInTree(const std::string& name) { return name.ends_with("READONLY.TXT"); }

// Writes the tree below `dir` ("" or a directory ending with '/'), every file dated kTreeTime.
inline void WriteTree(const Sandbox& box, const std::string& dir = "") {
  for (const auto& [name, bytes] : TreeFiles())
    box.WriteFile(dir + name, bytes, kTreeTime, IsReadOnlyInTree(name) ? 0444 : 0644);
  box.MakeDir(dir + "TREE/HOLLOW");
}

}  // namespace zelt::e2e
