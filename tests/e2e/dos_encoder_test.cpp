// The LZ encoder as the real-mode build runs it, in DOSBox: its block API, which takes the window
// finder there with its tables in DOS blocks of their own, gives, for every 16 KiB block of a
// small tree at every level, exactly the result of this build's encoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "codecs/lz.h"
#include "tests/e2e/dosbox.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/test_data.h"

namespace zelt::e2e {
namespace {

// Runs of one byte, text, binary with repeats near and far, and noise.
std::vector<std::pair<std::string, std::string>> TreeFiles() {
  std::string runs;
  for (int i = 0; runs.size() < 40000; ++i)
    runs += std::string(1 + i * 37 % 300, static_cast<char>('a' + i % 5));
  std::string binary = Random(50000, 3);
  for (std::size_t i = 300; i < binary.size(); i += 7)
    binary[i] = binary[i - (i % 3 != 0 ? 257 : 20000 % i)];
  return {{"RUNS.DAT", runs},
          {"TEXT.TXT", Text(70000)},
          {"BINARY.BIN", binary},
          {"NOISE.BIN", Random(20000, 4)},
          {"ONE.TXT", "x"}};
}

// The block API's result per block, as LZPACK.EXE writes it.
std::string Expected(std::uint8_t level) {
  LzEncoderMemory memory;
  std::string out;
  for (const auto& [name, bytes] : TreeFiles()) {
    for (std::size_t at = 0; at < bytes.size(); at += 16384) {
      const std::string block = bytes.substr(at, 16384);
      const auto n = static_cast<std::uint16_t>(block.size());
      std::vector<std::uint8_t> packed(n + 64);
      const std::uint16_t p = LzEncodeBlock(
          level, reinterpret_cast<const std::uint8_t*>(block.data()), packed.data(), n, memory);
      out += static_cast<char>(p & 0xFF);
      out += static_cast<char>(p >> 8);
      if (p < n) out.append(reinterpret_cast<const char*>(packed.data()), p);
    }
  }
  return out;
}

TEST(DosEncoder, TheWindowFinderInRealModeGivesThisBuildsBlocksAtEveryLevel) {
  DOS_PROGRAMS_ONLY();
  Sandbox box;
  box.MakeDir("c/T");
  std::string list;
  for (const auto& [name, bytes] : TreeFiles()) {
    box.WriteFile("c/T/" + name, bytes);
    list += "T\\" + name + "\r\n";
  }
  box.WriteFile("c/LIST.TXT", list);
  std::filesystem::copy_file(DosProgram("LZPACK.EXE"), box.Path("c/LZPACK.EXE"));
  std::vector<std::string> batch;
  for (int level = 0; level <= 7; ++level)
    batch.push_back("LZPACK " + std::to_string(level) + " LIST.TXT L" + std::to_string(level) +
                    ".BIN > NUL");
  ASSERT_TRUE(RunBatchInDosBox(box, "c", batch));
  for (std::uint8_t level = 0; level <= 7; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const std::string file = "c/L" + std::to_string(level) + ".BIN";
    ASSERT_TRUE(box.Exists(file));
    const std::string dos = box.ReadFile(file);
    const std::string expected = Expected(level);
    EXPECT_EQ(dos.size(), expected.size());
    EXPECT_TRUE(dos == expected) << "the real-mode encoder wrote other bytes";
  }
}

}  // namespace
}  // namespace zelt::e2e
