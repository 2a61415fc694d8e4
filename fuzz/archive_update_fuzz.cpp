// libFuzzer target for the copy path of update and delete, on untrusted archive bytes in
// memory. An archive whose walk is damaged is refused before anything is written. Otherwise a new
// archive is written the way update and delete write one: some entries dropped (chosen by their
// names), the other entries copied byte for byte, and each file entry whose payload restores
// repacked through the entry writer with the codecs. Reading the new archive back gives the
// kept entries unchanged and the repacked ones with the same contents.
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
#include "codecs/limits.h"
#include "codecs/lz.h"
#include "codecs/method.h"
#include "fuzz/entry_body.h"
#include "fuzz/fuzz_check.h"

using zelt::fuzz::Body;
using zelt::fuzz::Check;

namespace zelt {
namespace {

LzEncoderMemory encoderMemory;

// Payloads larger than this are copied, not repacked, to keep each run short.
constexpr std::uint32_t kMaxRepacked = 256 * 1024;

enum class Fate { kDropped, kCopied, kRepacked };

struct Expected {
  Fate fate;
  std::string name;
  std::string body;      // a copied entry's body
  std::string contents;  // a repacked entry's restored data
};

std::string Restore(EntryReader& reader, const Entry& entry, const FileEntryFields& fields,
                    std::vector<std::uint8_t>& plain, std::vector<std::uint8_t>& packed,
                    PayloadResult& result) {
  MemorySink out;
  result = ReadFilePayload(reader, entry, fields, out, plain.data(), packed.data(), nullptr);
  return {out.bytes.begin(), out.bytes.end()};
}

// Writes the contents as a file entry packed with `method` in blocks of `blockSize`.
void Repack(ByteSink& sink, const std::string& name, const std::string& contents,
            const std::string& method, std::uint16_t blockSize, std::vector<std::uint8_t>& packed) {
  EntryWriter writer;
  BeginEntry(writer, sink, name, kTypeArchive);
  WriteNumberField(writer, kTagSize, static_cast<std::uint32_t>(contents.size()), 4);
  WriteNumberField(writer, kTagComp, 0, 1);
  WriteNumberField(writer, kTagBlock, blockSize, 2);
  EndFields(writer);
  for (std::size_t at = 0; at < contents.size(); at += blockSize) {
    const auto n =
        static_cast<std::uint16_t>(std::min<std::size_t>(blockSize, contents.size() - at));
    const auto* plain = reinterpret_cast<const std::uint8_t*>(contents.data() + at);
    const std::uint16_t p = EncodeBlock(method, plain, packed.data(), n, encoderMemory);
    Check(WriteDataBlock(writer, method, plain, n, packed.data(), p));
  }
  Check(EndEntry(writer));
}

}  // namespace
}  // namespace zelt

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelt;
  MemorySource source(data, size);
  std::int32_t start = 0;
  if (LocateArchive(source, start) != kIsArchive) return 0;
  const std::int64_t labelOffset = source.Position();
  if (!EntryWalkIsWhole(source)) return 0;  // refused: nothing would be written
  Check(source.Position() == labelOffset);

  static std::vector<std::uint8_t> plain(kMaxCodecBlock), packed(kMaxCodecBlock + kEncoderSlack);
  // The method and block size of the repacking come from the trailer's last byte, so that the
  // fuzzer varies them along with the archive.
  const std::uint8_t knob = data[size - 1];
  const std::string method = (knob & 1) != 0 ? RleDescriptor() : LzDescriptor((knob >> 1) % 9);
  const auto blockSize = static_cast<std::uint16_t>(1024u << ((knob >> 5) % 6));

  EntryReader reader;
  std::string label;
  Check(BeginEntries(reader, source, label));
  MemorySink out;
  Check(WriteArchiveStart(out, label));
  std::vector<Expected> expected;
  Entry entry;
  while (NextEntry(reader, entry)) {
    const std::uint8_t pick = entry.name.empty() ? 0 : static_cast<std::uint8_t>(entry.name.back());
    if (pick % 3 == 0) {
      expected.push_back({Fate::kDropped, entry.name, {}, {}});
      continue;
    }
    if (pick % 3 == 1 && entry.type == kTypeArchive) {
      const FileEntryFields fields = ReadFileEntryFields(reader, entry);
      if (!fields.damaged && fields.size <= kMaxRepacked && fields.comp == kCompBlocks) {
        PayloadResult result;
        const std::string contents = Restore(reader, entry, fields, plain, packed, result);
        if (result == PayloadResult::kComplete) {
          Repack(out, entry.name, contents, method, blockSize, packed);
          expected.push_back({Fate::kRepacked, entry.name, {}, contents});
          continue;
        }
      }
    }
    Check(CopyEntry(reader, entry, out, plain.data(), plain.size()));
    expected.push_back({Fate::kCopied, entry.name, Body(source, entry), {}});
  }
  Check(!reader.walkDamaged);
  Check(WriteArchiveEnd(out, 0));

  MemorySource again(out.bytes.data(), out.bytes.size());
  Check(LocateArchive(again, start) == kIsArchive && EntryWalkIsWhole(again));
  EntryReader second;
  std::string secondLabel;
  Check(BeginEntries(second, again, secondLabel) && secondLabel == label);
  for (const Expected& e : expected) {
    if (e.fate == Fate::kDropped) continue;
    Check(NextEntry(second, entry) && entry.name == e.name);
    if (e.fate == Fate::kCopied) {
      Check(Body(again, entry) == e.body);
    } else {
      const FileEntryFields fields = ReadFileEntryFields(second, entry);
      Check(!fields.damaged && fields.size == e.contents.size());
      PayloadResult result;
      Check(Restore(second, entry, fields, plain, packed, result) == e.contents &&
            result == PayloadResult::kComplete);
    }
  }
  Check(!NextEntry(second, entry) && !second.walkDamaged);
  return 0;
}
