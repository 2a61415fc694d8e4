// The record-stream operations on real files, and the archive layout they produce.
#include "archive/record_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <fstream>
#include <sstream>
#include <string>

#include "archive/layout.h"
#include "fs/file.h"
#include "fs/host_path.h"

namespace zelt {
namespace {

class RecordStream : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    std::filesystem::path dir;
    do {
      dir = std::filesystem::temp_directory_path() / ("zelt-rs-" + std::to_string(seed()));
    } while (!std::filesystem::create_directory(dir));
    dir_ = dir.string();
  }
  void TearDown() override {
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

// Writes one "Archive" entry the way the packer does: name, room for the body length, body,
// then the length patched in.
void WriteEntry(File& f, std::string_view name, const std::function<void()>& body) {
  WriteCountedString(f, name);
  SkipBytes(f, 4);
  const std::int64_t bodyStart = FilePosition(f);
  WriteCountedString(f, "");
  WriteCountedString(f, kTypeArchive);
  body();
  const std::int64_t end = FilePosition(f);
  SeekFile(f, bodyStart - 4);
  WriteU32(f, static_cast<std::uint32_t>(end - bodyStart));
  SkipBytes(f, static_cast<std::int32_t>(end - bodyStart));
}

void WriteFileFields(File& f) {
  const std::uint32_t size = 3, time = 0x26CF63C0;
  const std::uint8_t attr = 0x20;
  WriteCountedString(f, kTagSize);
  WriteFieldValue(f, &size, 4);
  WriteCountedString(f, kTagAttr);
  WriteFieldValue(f, &attr, 1);
  WriteCountedString(f, kTagTime);
  WriteFieldValue(f, &time, 4);
}

const std::string kWorkedExample =
    std::string("Zelm\0", 5) + Bytes({6}) + "EMPTY\\" + Bytes({10, 0, 0, 0, 0, 7}) + "Archive" +
    Bytes({0, 5}) + "A.TXT" + Bytes({0x2C, 0, 0, 0, 0, 7}) + "Archive" + Bytes({4}) + "Size" +
    Bytes({4, 3, 0, 0, 0, 6}) + "MsAttr" + Bytes({1, 0x20, 6}) + "MsTime" +
    Bytes({4, 0xC0, 0x63, 0xCF, 0x26, 0}) + "abc" + Bytes({0}) + "Zelm" + Bytes({0, 0, 0, 0});

TEST_F(RecordStream, WritesTheWorkedExampleByteForByte) {
  File f;
  BindFile(f, Name("a.zel"));
  CreateFile(f);
  ASSERT_EQ(IoResult(), 0);
  WriteBytes(f, kMagic.data(), 4);
  WriteCountedString(f, "");
  WriteEntry(f, "EMPTY\\", [&] { WriteCountedString(f, ""); });
  WriteEntry(f, "A.TXT", [&] {
    WriteFileFields(f);
    WriteCountedString(f, "");
    WriteBytes(f, "abc", 3);
  });
  WriteTrailer(f, 0);
  CloseFile(f);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(kWorkedExample.size(), 89u);
  EXPECT_EQ(Contents("a.zel"), kWorkedExample);
}

TEST_F(RecordStream, FramesAStoredBlockInTheLzVariant) {
  File f;
  BindFile(f, Name("b.zel"));
  CreateFile(f);
  WriteEntry(f, "A.TXT", [&] {
    WriteFileFields(f);
    const std::uint8_t comp = 0;
    const std::uint16_t block = 16384;
    WriteCountedString(f, kTagComp);
    WriteFieldValue(f, &comp, 1);
    WriteCountedString(f, kTagBlock);
    WriteFieldValue(f, &block, 2);
    WriteCountedString(f, "");
    WriteCountedString(f, "");  // stored block: empty descriptor, N, the bytes
    WriteU16(f, 3);
    WriteBytes(f, "abc", 3);
  });
  CloseFile(f);
  const std::string bytes = Contents("b.zel");
  EXPECT_EQ(bytes.substr(6, 4), Bytes({63, 0, 0, 0}));
  EXPECT_EQ(bytes.size(), 6u + 4u + 63u);
  EXPECT_EQ(bytes.substr(6 + 4 + 40), Bytes({4}) + "Comp" + Bytes({1, 0, 5}) + "Block" +
                                          Bytes({2, 0, 0x40, 0, 0, 3, 0}) + "abc");
}

TEST_F(RecordStream, ReadsTheWorkedExampleBack) {
  Put("a.zel", kWorkedExample);
  File f;
  std::int32_t start = -1;
  ASSERT_EQ(OpenArchive(f, Name("a.zel"), Access::kRead, start), kIsArchive);
  EXPECT_EQ(start, 0);
  std::string text = "junk";
  ReadCountedString(f, text);
  EXPECT_EQ(text, "");  // the label
  ReadCountedString(f, text);
  EXPECT_EQ(text, "EMPTY\\");
  EXPECT_EQ(ReadU32(f), 10u);
  const std::int64_t next = FilePosition(f) + 10;
  SkipCountedString(f);
  ReadCountedString(f, text);
  EXPECT_EQ(text, "Archive");
  SeekFile(f, next);
  ReadCountedString(f, text);
  EXPECT_EQ(text, "A.TXT");
  EXPECT_EQ(ReadU32(f), 44u);
  SkipCountedString(f);
  ReadCountedString(f, text);
  EXPECT_EQ(text, "Archive");
  const std::pair<const char*, std::uint32_t> fields[] = {
      {"Size", 3}, {"MsAttr", 0x20}, {"MsTime", 0x26CF63C0}};
  for (const auto& [tag, value] : fields) {
    ReadCountedString(f, text);
    EXPECT_EQ(text, tag);
    std::uint8_t length = 0;
    ReadBytes(f, &length, 1);
    std::uint32_t v = 0;
    ReadBytes(f, &v, length);
    EXPECT_EQ(v, value) << tag;
  }
  ReadCountedString(f, text);
  EXPECT_EQ(text, "");
  char payload[3];
  ReadBytes(f, payload, 3);
  EXPECT_EQ(std::string(payload, 3), "abc");
  ReadCountedString(f, text);
  EXPECT_EQ(text, "");  // the trailer's empty name ends the walk
  EXPECT_EQ(IoResult(), 0);

  // Reading past the end keeps the destination and leaves the error pending.
  SeekFile(f, 89);
  text = "kept";
  ReadCountedString(f, text);
  EXPECT_EQ(text, "kept");
  EXPECT_NE(IoResult(), 0);
  EXPECT_EQ(IoResult(), 0);  // the query cleared it
}

TEST_F(RecordStream, LocatesArchivesOnlyThroughTheTrailer) {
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
    std::int32_t start = -1;
    EXPECT_EQ(OpenArchive(f, Name("t"), Access::kRead, start), c.result) << c.bytes.size();
    EXPECT_EQ(start, c.start) << c.bytes.size();
    EXPECT_EQ(IoResult(), 0);
    if (c.result == kIsArchive) {
      EXPECT_EQ(FilePosition(f), c.start + 4);
      SeekFile(f, 0);
      EXPECT_EQ(IsArchive(f), kIsArchive);
    }
  }
  File missing;
  std::int32_t start;
  EXPECT_EQ(OpenArchive(missing, Name("nothing"), Access::kRead, start), kCannotOpen);
}

TEST_F(RecordStream, CopiesAndMovesThroughTheWorkBuffer) {
  std::string data(70000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
  Put("src", data);
  std::vector<std::uint8_t> buffer(32768);
  File src, dst;
  BindFile(src, Name("src"));
  OpenExisting(src, Access::kRead);
  BindFile(dst, Name("dst"));
  CreateFile(dst);
  CopyBytes(src, dst, 0, buffer.data(), 32768);
  EXPECT_EQ(FilePosition(src), 0);
  CopyBytes(src, dst, 70000, buffer.data(), 32768);
  EXPECT_EQ(FilePosition(src), 70000);
  EXPECT_EQ(FilePosition(dst), 70000);
  CloseFile(dst);
  EXPECT_EQ(IoResult(), 0);
  EXPECT_EQ(Contents("dst"), data);

  // In one file: unchanged when to = from, and safe when the ranges overlap (to < from).
  File f;
  BindFile(f, Name("dst"));
  OpenExisting(f, Access::kReadWrite);
  MoveRange(f, 100, 100, 50000, buffer.data(), 32768);
  EXPECT_EQ(FilePosition(f), 50100);
  MoveRange(f, 20000, 5, 50000, buffer.data(), 32768);
  CloseFile(f);
  EXPECT_EQ(IoResult(), 0);
  std::string expected = data;
  expected.replace(5, 50000, data.substr(20000, 50000));
  EXPECT_EQ(Contents("dst"), expected);
}

TEST_F(RecordStream, EmptyFieldValueIsOneByte) {
  File f;
  BindFile(f, Name("v"));
  CreateFile(f);
  WriteFieldValue(f, nullptr, 0);
  WriteTrailer(f, 0x01020304);
  CloseFile(f);
  EXPECT_EQ(Contents("v"), Bytes({0, 0}) + "Zelm" + Bytes({4, 3, 2, 1}));
}

}  // namespace
}  // namespace zelt
