// The entry writer and reader against a hand-built archive of known bytes, over memory and over
// files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "archive/byte_sink.h"
#include "archive/byte_source.h"
#include "archive/entry_reader.h"
#include "archive/entry_writer.h"
#include "archive/layout.h"
#include "codecs/limits.h"
#include "fs/file.h"
#include "fs/host_path.h"
#include "temp_dir.h"

namespace zelt {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
// A text behind its length in one byte, so it holds for at most 255 characters.
std::string Counted(const std::string& text) { return static_cast<char>(text.size()) + text; }
// Low byte first: 26CF63C0h gives C0 63 CF 26, as the MsTime value stands in the worked example.
std::string U32Text(std::uint32_t v) {
  return Bytes({static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF), static_cast<int>(v >> 24)});
}

// Each entry is a counted name, a four-byte body length and the body. For A.TXT the body is 2Ch =
// 44 bytes: 9 up to the end of the type, 10 for Size, 9 for MsAttr, 12 for MsTime, 1 zero that
// ends the fields and 3 of payload. An empty name opens the trailer.
const std::string kWorkedExample =
    std::string("Zelm\0", 5) + Bytes({6}) + "EMPTY\\" + Bytes({10, 0, 0, 0, 0, 7}) + "Archive" +
    Bytes({0, 5}) + "A.TXT" + Bytes({0x2C, 0, 0, 0, 0, 7}) + "Archive" + Bytes({4}) + "Size" +
    Bytes({4, 3, 0, 0, 0, 6}) + "MsAttr" + Bytes({1, 0x20, 6}) + "MsTime" +
    Bytes({4, 0xC0, 0x63, 0xCF, 0x26, 0}) + "abc" + Bytes({0}) + "Zelm" + Bytes({0, 0, 0, 0});

// The order of calls is the format's own: fields, EndFields, payload, EndEntry. The body length
// stands before the body, so it is only known, and filled in, once the entry ends. Two tests use
// this, one over memory and one over a file as well.
void WriteWorkedExample(ByteSink& sink) {
  EntryWriter w;
  EXPECT_TRUE(WriteArchiveStart(sink, ""));
  EXPECT_TRUE(BeginEntry(w, sink, "EMPTY\\", kTypeArchive));
  EXPECT_TRUE(EndFields(w));
  EXPECT_TRUE(EndEntry(w));
  EXPECT_TRUE(BeginEntry(w, sink, "A.TXT", kTypeArchive));
  WriteNumberField(w, kTagSize, 3, 4);
  WriteNumberField(w, kTagAttr, 0x20, 1);
  WriteNumberField(w, kTagTime, 0x26CF63C0, 4);
  EndFields(w);
  WritePayload(w, "abc", 3);
  EXPECT_TRUE(EndEntry(w));
  EXPECT_TRUE(WriteArchiveEnd(sink, 0));
}

TEST(EntryWriter, WritesTheWorkedExampleByteForByte) {
  MemorySink memory;
  WriteWorkedExample(memory);
  EXPECT_EQ(kWorkedExample.size(), 89u);
  EXPECT_EQ(Text(memory.bytes), kWorkedExample);
}

TEST(EntryWriter, StoresABlockThatPackingWouldNotShortenAndMarksLaterPackedOnes) {
  MemorySink sink;
  EntryWriter w;
  BeginEntry(w, sink, "A.TXT", kTypeArchive);
  // The packed bytes are made up: the writer copies them without decoding, and chooses by the
  // lengths alone.
  const std::uint8_t plain[40] = {'a', 'b', 'c'};
  const std::uint8_t packed[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::string lz = LzDescriptor(0);
  WriteDataBlock(w, lz, plain, 3, packed, 8);   // 8 + 8 + 2 >= 3: stored
  WriteDataBlock(w, lz, plain, 40, packed, 8);  // packed, full descriptor
  // Stored, the block takes 1 + 2 + 18 = 21 bytes; packed with the full descriptor 1 + 8 + 2 + 2 +
  // 8 = 21. The one-byte form would need only 14, but the comparison still counts the full
  // descriptor. The stored block also does not stop the next packed one from using the short form.
  WriteDataBlock(w, lz, plain, 18, packed, 8);  // 8 + 8 + 2 = 18: a tie is stored
  WriteDataBlock(w, lz, plain, 40, packed, 8);  // packed, the one-byte form
  EndEntry(w);
  // The body starts after the name's count, its 5 characters and the 4 length bytes; no archive
  // start was written to this sink.
  const std::string body = Text(sink.bytes).substr(10);
  const std::string expected = Bytes({0, 7}) + "Archive" + Bytes({0, 3, 0}) + "abc" + Counted(lz) +
                               Bytes({40, 0, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8}) + Bytes({0, 18, 0}) +
                               std::string(reinterpret_cast<const char*>(plain), 18) +
                               Bytes({1, 0, 40, 0, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(body, expected);
  EXPECT_EQ(Text(sink.bytes).substr(6, 4), U32Text(static_cast<std::uint32_t>(expected.size())));
}

TEST(EntryReader, ReadsTheWorkedExampleBack) {
  MemorySource source(reinterpret_cast<const std::uint8_t*>(kWorkedExample.data()),
                      kWorkedExample.size());
  // BeginEntries expects the source just past the four bytes "Zelm", at the label.
  source.Seek(4);
  EntryReader reader;
  std::string label = "junk";
  ASSERT_TRUE(BeginEntries(reader, source, label));
  EXPECT_EQ(label, "");
  Entry entry;
  ASSERT_TRUE(NextEntry(reader, entry));
  EXPECT_EQ(entry.name, "EMPTY\\");
  EXPECT_EQ(entry.bodyLength, 10u);
  EXPECT_EQ(entry.type, "Archive");
  // The first entry's fields were never read, yet NextEntry must still land on the second header.
  ASSERT_TRUE(NextEntry(reader, entry));
  EXPECT_EQ(entry.name, "A.TXT");
  EXPECT_EQ(entry.bodyLength, 44u);
  // The fields come before the payload in the body, so they are read first. With comp empty the
  // payload is the plain bytes.
  const FileEntryFields fields = ReadFileEntryFields(reader, entry);
  EXPECT_FALSE(fields.damaged);
  EXPECT_EQ(fields.size, 3u);
  EXPECT_EQ(fields.attributes, 0x20);
  EXPECT_EQ(fields.dateTime, 0x26CF63C0u);
  EXPECT_TRUE(fields.comp.empty());
  std::vector<std::uint8_t> plain(kMaxCodecBlock), packed(kMaxCodecBlock + kEncoderSlack);
  MemorySink out;
  EXPECT_EQ(ReadFilePayload(reader, entry, fields, out, plain.data(), packed.data(), nullptr),
            PayloadResult::kComplete);
  EXPECT_EQ(Text(out.bytes), "abc");
  EXPECT_FALSE(NextEntry(reader, entry));  // the trailer's empty name ends the walk
  EXPECT_FALSE(reader.walkDamaged);
}

// The body length is patched where the bytes stand: still in the file's write window, or
// already sent to the host.
TEST(EntryWriter, PatchesBodyLengthsInAFileWithoutLosingBufferedBytes) {
  const std::string dir = test_support::MakeTempDir("zelt-ew-");
  File f;
  BindFile(f, *FromHostPath(dir + "/a.zel"));
  CreateFile(f);
  ASSERT_EQ(IoResult(), 0);
  FileSink sink(f);
  MemorySink memory;
  std::string big(100000, '\0');
  // i * 13 alone repeats every 256 bytes. With i / 7 added, bytes 65536 apart differ, so a buffer
  // written at the wrong place shows.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 13 + i / 7);
  for (ByteSink* s : {static_cast<ByteSink*>(&sink), static_cast<ByteSink*>(&memory)}) {
    WriteWorkedExample(*s);
    // Each body is 20 bytes longer than its payload. 65530 fits in 16 bits but its body length of
    // 65550 does not, so the upper length bytes are patched too.
    for (std::size_t length : {std::size_t{10}, std::size_t{70000}, std::size_t{65530}}) {
      EntryWriter w;
      BeginEntry(w, *s, "BIG", kTypeArchive);
      WriteNumberField(w, kTagSize, static_cast<std::uint32_t>(length), 4);
      EndFields(w);
      WritePayload(w, big.data(), length);
      EXPECT_TRUE(EndEntry(w));
    }
  }
  // Closing comes before reading back, as the last bytes may still be in the write window.
  CloseFile(f);
  EXPECT_EQ(IoResult(), 0);
  std::ifstream in(dir + "/a.zel", std::ios::binary);
  std::ostringstream file;
  file << in.rdbuf();
  EXPECT_TRUE(file.str() == Text(memory.bytes));
  // The first BIG entry follows the 89 bytes of the worked example; its length stands after the
  // count and 3 letters, and is 20 + 10.
  EXPECT_EQ(file.str().substr(89 + 4, 4), U32Text(30));
  in.close();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zelt
