// libFuzzer target for the repair scan, on untrusted bytes in memory. Whatever the input, the new
// archive is sound (found through its trailer, its walk whole, every entry decoding as a test
// decodes it), holds nothing that is not in the old one (its stub and label, whole records byte
// for byte, shortened entries that differ only in their body length and "Size"), the items of
// the scan account for every byte of the entry area in order, a sound input comes out
// unchanged, and the scan reads the input a bounded number of times over: its work is linear.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "archive/byte_sink.h"
#include "archive/byte_source.h"
#include "archive/entry_reader.h"
#include "archive/entry_writer.h"
#include "archive/layout.h"
#include "archive/record_stream.h"
#include "archive/salvage.h"
#include "codecs/limits.h"
#include "fuzz/fuzz_check.h"

using zelt::fuzz::Check;

namespace zelt {
namespace {

// Counts the bytes the scan reads.
struct CountingSource final : ByteSource {
  CountingSource(const std::uint8_t* data, std::size_t size) : inner(data, size) {}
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

std::string Bytes(const std::uint8_t* data, std::int64_t from, std::int64_t to) {
  return {reinterpret_cast<const char*>(data) + from, static_cast<std::size_t>(to - from)};
}

// Whether some start magic in the input has a label that can be read behind it.
bool HasReadableStart(const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i + 5 <= size; ++i)
    if (std::memcmp(data + i, kMagic.data(), 4) == 0 && i + 5 + data[i + 4] <= size) return true;
  return false;
}

// Every entry of the new archive decodes as a test decodes it.
void CheckDecodes(EntryReader& reader, const Entry& entry, std::vector<std::uint8_t>& plain,
                  std::vector<std::uint8_t>& packed) {
  Check(!entry.typeDamaged);
  if (entry.type == kTypeComment) {
    std::string text;
    Check(ReadComment(reader, entry, text) == CommentResult::kText);
    return;
  }
  Check(entry.type == kTypeArchive);
  const FileEntryFields fields = ReadFileEntryFields(reader, entry);
  Check(!fields.damaged);
  if (entry.name.back() == '\\') return;
  Check(fields.size != kNoSize && (fields.comp.empty() || fields.blockSize != 0));
  DiscardSink out;
  Check(ReadFilePayload(reader, entry, fields, out, plain.data(), packed.data(), nullptr) ==
        PayloadResult::kComplete);
  Check(out.written == fields.size);
}

}  // namespace
}  // namespace zelt

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelt;
  static std::vector<std::uint8_t> plain(kMaxCodecBlock), packed(kMaxCodecBlock + kEncoderSlack);
  CountingSource source(data, size);
  SalvageScan scan;
  if (!BeginSalvage(scan, source, plain.data(), packed.data())) {
    Check(!HasReadableStart(data, size));
    return 0;
  }
  MemorySink out;
  Check(WriteSalvageStart(scan, out));
  std::vector<SalvageItem> saved;
  bool lost = !scan.trailerSound;
  std::int64_t covered = scan.entriesStart;
  SalvageItem item;
  while (NextSalvaged(scan, item)) {
    Check(item.start == covered && item.end > item.start);
    covered = item.end;
    if (item.kind == SalvageKind::kEntry || item.kind == SalvageKind::kShortened) {
      Check(WriteSalvaged(scan, item, out));
      saved.push_back(item);
    }
    if (item.kind != SalvageKind::kEntry) lost = true;
  }
  Check(covered == scan.areaEnd || (scan.trailerSound && covered == scan.areaEnd + 1));
  Check(WriteArchiveEnd(out, scan.start));
  // Linear work: the scan, the checks and the copies read each byte a bounded number of times.
  Check(source.bytesRead <= 16 * static_cast<std::int64_t>(size) + (std::int64_t{64} << 10));

  // Without a packed buffer (the real-mode form: each block decoded straight from the source)
  // the scan salvages the same bytes.
  {
    CountingSource streamedSource(data, size);
    SalvageScan streamed;
    Check(BeginSalvage(streamed, streamedSource, plain.data(), nullptr));
    MemorySink streamedOut;
    Check(WriteSalvageStart(streamed, streamedOut));
    while (NextSalvaged(streamed, item))
      if (item.kind == SalvageKind::kEntry || item.kind == SalvageKind::kShortened)
        Check(WriteSalvaged(streamed, item, streamedOut));
    Check(WriteArchiveEnd(streamedOut, streamed.start));
    Check(streamedOut.bytes == out.bytes);
  }

  MemorySource again(out.bytes.data(), out.bytes.size());
  std::int32_t start = 0;
  Check(LocateArchive(again, start) == kIsArchive && start == scan.start);
  Check(std::memcmp(out.bytes.data(), data, static_cast<std::size_t>(start)) == 0);
  EntryReader reader;
  std::string label;
  Check(BeginEntries(reader, again, label) && label == scan.label);
  Entry entry;
  for (const SalvageItem& s : saved) {
    Check(NextEntry(reader, entry) && entry.name == s.name);
    const std::string written = Bytes(out.bytes.data(), entry.start, entry.bodyEnd);
    if (s.kind == SalvageKind::kEntry) {
      Check(written == Bytes(data, s.start, s.end));
    } else {
      std::string body = Bytes(data, s.bodyOffset, s.keptEnd);
      const std::uint32_t n = s.restored;
      const char value[4] = {static_cast<char>(n), static_cast<char>(n >> 8),
                             static_cast<char>(n >> 16), static_cast<char>(n >> 24)};
      body.replace(static_cast<std::size_t>(s.sizeOffset - s.bodyOffset), 4, value, 4);
      Check(s.isFile && s.restored > 0 && s.restored < s.size);
      Check(Bytes(out.bytes.data(), entry.bodyOffset, entry.bodyEnd) == body);
    }
    CheckDecodes(reader, entry, plain, packed);
  }
  Check(!NextEntry(reader, entry) && !reader.walkDamaged);
  if (!lost) Check(out.bytes.size() == size && std::memcmp(out.bytes.data(), data, size) == 0);
  return 0;
}
