// Finding archives through their trailer, in files and in memory, and moving ranges in a file.
#include "archive/record_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "archive/layout.h"
#include "fs/file.h"
#include "fs/host_path.h"
#include "temp_dir.h"

namespace zelt {
namespace {

// Gives each test its own directory on disk. Put and Contents use host paths through the standard
// library, while Name converts the same path to the form that the functions under test take.
class RecordStream : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test_support::MakeTempDir("zelt-rs-"); }
  void TearDown() override {
    // With an error code, remove_all reports a failed cleanup there instead of throwing out of
    // TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Name(const std::string& leaf) { return *FromHostPath(dir_ + "/" + leaf); }
  std::string Contents(const std::string& leaf) {
    std::ifstream in(dir_ + "/" + leaf, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Put(const std::string& leaf, const std::string& bytes) {
    std::ofstream(dir_ + "/" + leaf, std::ios::binary) << bytes;
  }

  std::string dir_;
};

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

TEST_F(RecordStream, LocatesArchivesOnlyThroughTheTrailer) {
  // The length is given because the zero bytes would end a C string early. The last four bytes are
  // the archive's start, low byte first: E8 03 00 00 is 1000, the length of the stub in the second
  // row. When no archive is found, the start comes back as the size of the input.
  const std::string empty = std::string("Zelm\0\0Zelm\0\0\0\0", 14);
  std::string stub(1000, 'S');
  struct Case {
    std::string bytes;
    ArchiveCheck result;
    std::int32_t start;
  } cases[] = {
      {empty, kIsArchive, 0},
      {stub + empty.substr(0, 10) + Bytes({0xE8, 0x03, 0, 0}), kIsArchive, 1000},
      {"1234567", kNotArchive, 7},
      {std::string("abcdZelm") + Bytes({12, 0, 0, 0}), kNotArchive, 12},  // offset = size
      {std::string("abcdZelm") + Bytes({0xFF, 0xFF, 0xFF, 0xFF}), kNotArchive, 12},
      {std::string("abcdZelm") + Bytes({0, 0, 0, 0}), kNotArchive, 12},  // no magic at 0
      {std::string(100, 'x'), kNotArchive, 100},
      // Cutting the stub off leaves a wrong start offset.
      {empty.substr(0, 10) + Bytes({0xE8, 0x03, 0, 0}), kNotArchive, 14},
  };
  for (const auto& c : cases) {
    Put("t", c.bytes);
    File f;
    // No row expects -1, so a start that was never set fails the check.
    std::int32_t start = -1;
    EXPECT_EQ(OpenArchive(f, Name("t"), Access::kRead, start), c.result) << c.bytes.size();
    EXPECT_EQ(start, c.start) << c.bytes.size();
    EXPECT_EQ(IoResult(), 0);
    if (c.result == kIsArchive) {
      // Opening leaves the position just after the four magic bytes at the start. The check from
      // position 0 must also succeed behind a stub, where the file begins with `S`.
      EXPECT_EQ(FilePosition(f), c.start + 4);
      SeekFile(f, 0);
      EXPECT_EQ(IsArchive(f), kIsArchive);
    }
    // The same checks on bytes in memory.
    MemorySource memory(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
    start = -1;
    EXPECT_EQ(LocateArchive(memory, start), c.result) << c.bytes.size();
    EXPECT_EQ(start, c.start) << c.bytes.size();
  }
  File missing;
  std::int32_t start;
  EXPECT_EQ(OpenArchive(missing, Name("nothing"), Access::kRead, start), kCannotOpen);
}

TEST_F(RecordStream, MovesARangeThroughTheWorkBuffer) {
  std::string data(70000, '\0');
  // i * 7 alone repeats every 256 bytes in its low byte; i / 251 breaks that, so a block copied
  // from the wrong place shows. Byte 0 is 0, byte 256 is 1.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
  Put("dst", data);
  std::vector<std::uint8_t> buffer(32768);
  // In one file: unchanged when to = from, and safe when the ranges overlap (to < from).
  File f;
  BindFile(f, Name("dst"));
  OpenExisting(f, Access::kReadWrite);
  // The arguments are from, to and length. Even with nothing to move, the position ends behind the
  // range, at 100 + 50000.
  MoveRange(f, 100, 100, 50000, buffer.data(), 32768);
  EXPECT_EQ(FilePosition(f), 50100);
  // The range ends exactly at the file's end, 70000, and is longer than the buffer, so one pass
  // cannot move it.
  MoveRange(f, 20000, 5, 50000, buffer.data(), 32768);
  // Closed before Contents reads the file through a stream of its own.
  CloseFile(f);
  EXPECT_EQ(IoResult(), 0);
  std::string expected = data;
  expected.replace(5, 50000, data.substr(20000, 50000));
  EXPECT_EQ(Contents("dst"), expected);
}

}  // namespace
}  // namespace zelt
