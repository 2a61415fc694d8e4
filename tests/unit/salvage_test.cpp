// The repair scan in memory, where what it finds after damage is in doubt: long names whose
// heads overlap, and records nested to waste its work.
#include "archive/salvage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/byte_source.h"
#include "codecs/limits.h"

namespace zelt {
namespace {

std::string U16(std::uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string U32(std::uint32_t v) {
  return U16(static_cast<std::uint16_t>(v)) + U16(static_cast<std::uint16_t>(v >> 16));
}
std::string Field(const std::string& tag, const std::string& value) {
  return static_cast<char>(tag.size()) + tag + static_cast<char>(value.size()) + value;
}

struct CountingSource final : ByteSource {
  CountingSource(const std::string& bytes)
      : inner(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) {}
  std::size_t Read(void* destination, std::size_t n) override {
    const std::size_t got = inner.Read(destination, n);
    bytesRead += static_cast<std::int64_t>(got);
    return got;
  }
  void Seek(std::int64_t position) override { inner.Seek(position); }
  std::int64_t Position() const override { return inner.Position(); }
  std::int64_t Size() override { return inner.Size(); }
  MemorySource inner;
  std::int64_t bytesRead = 0;
};

std::string Counted(const std::string& text) { return static_cast<char>(text.size()) + text; }

std::string Stored(const std::string& name, const std::string& contents) {
  const std::string body = std::string(1, '\0') + Counted("Archive") +
                           Field("Size", U32(static_cast<std::uint32_t>(contents.size()))) + '\0' +
                           contents;
  return Counted(name) + U32(static_cast<std::uint32_t>(body.size())) + body;
}

// The names of the records the scan saves, in order.
std::vector<std::string> SavedNames(const std::string& archive) {
  CountingSource source(archive);
  std::vector<std::uint8_t> plain(kMaxCodecBlock), packed(kMaxCodecBlock + kEncoderSlack);
  SalvageScan scan;
  EXPECT_TRUE(BeginSalvage(scan, source, plain.data(), packed.data()));
  std::vector<std::string> names;
  SalvageItem item;
  while (NextSalvaged(scan, item))
    names.push_back(item.kind == SalvageKind::kEntry ? item.name : "skipped");
  return names;
}

// After damage, a record whose name is 32 bytes or more can be read with a longer name that takes
// in bytes before it, or with a shorter one that starts inside its own; the body is the same.
TEST(Salvage, ARecordFoundAfterDamageKeepsItsOwnLongName) {
  const std::string longName = std::string(39, 'n') + "t";  // 40 bytes: its length byte is '('
  // The text before it ends in ')', the length of a name made of '(' and the record's own.
  const std::string before = Stored("BEFORE.TXT", "a line of text)");
  std::string archive = "Zelm" + Counted("") + Stored("FIRST", "1") + before +
                        Stored(longName, "payload") + '\0' + "Zelm" + U32(0);
  const std::size_t beforeAt = archive.find(before);
  // The record before loses its body length: nothing tells where the next one starts.
  std::string broken = archive;
  broken.replace(beforeAt + 11, 4, U32(0xFFFFFFF0));
  EXPECT_EQ(SavedNames(broken), (std::vector<std::string>{"FIRST", "skipped", longName}));

  // A name with a letter that is the count of the letters after it: '1' with 49 behind it.
  const std::string ownHead = "dir\\abcdef1" + std::string(45, 'x') + ".txt";
  ASSERT_EQ(ownHead.size(), 60u);
  archive = "Zelm" + Counted("") + Stored("FIRST", "1") + before + Stored(ownHead, "payload") +
            '\0' + "Zelm" + U32(0);
  // The record before keeps its length but not its fields, and so points to the next one.
  broken = archive;
  broken[beforeAt + 11 + 4 + 9] = '\x7F';
  EXPECT_EQ(SavedNames(broken), (std::vector<std::string>{"FIRST", "skipped", ownHead}));
}

// Records nested inside one another, each of whose DataBlock frames runs on through all the
// records behind it and breaks off only at the end. Checked one by one, they would cost the square
// of the archive's size; the scan stays linear.
TEST(Salvage, RecordsNestedToWasteTheScanCostLinearWork) {
  const std::size_t total = std::size_t{1} << 20;
  const std::string fields = Field("Size", U32(0x7FFFFFFF)) + Field("Comp", std::string(1, '\0')) +
                             Field("Block", U16(16384)) + '\0';
  // Each unit: a record's head and fields, then a stored block whose data is the next unit's
  // head and fields, so that every record's frames lead through every unit behind it.
  const std::size_t head = 1 + 1 + 4 + 9 + fields.size();
  std::string archive = "Zelm" + std::string(1, '\0');
  while (archive.size() + head + 3 < total) {
    const auto bodyLength = static_cast<std::uint32_t>(total - 1 - (archive.size() + 6));
    archive += std::string("\x01N") + U32(bodyLength) +
               std::string(
                   "\0\x07"
                   "Archive",
                   9) +
               fields + '\0' + U16(static_cast<std::uint16_t>(head));
  }
  archive.resize(total, 'x');

  CountingSource source(archive);
  std::vector<std::uint8_t> plain(kMaxCodecBlock), packed(kMaxCodecBlock + kEncoderSlack);
  SalvageScan scan;
  ASSERT_TRUE(BeginSalvage(scan, source, plain.data(), packed.data()));
  SalvageItem item;
  std::vector<SalvageItem> items;
  while (NextSalvaged(scan, item)) items.push_back(item);
  // Nothing here is whole: one stretch passed over, from the label to the end.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, SalvageKind::kSkipped);
  EXPECT_EQ(items[0].start, 5);
  EXPECT_EQ(items[0].end, static_cast<std::int64_t>(total));
  EXPECT_LE(source.bytesRead, 16 * static_cast<std::int64_t>(total));
}

}  // namespace
}  // namespace zelt
