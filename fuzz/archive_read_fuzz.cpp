// libFuzzer target for the entry reader, on untrusted archive bytes in memory: every entry is
// listed, its payload restored into memory (from a packed-block buffer, and again decoded
// straight from the archive) and the entry copied; what was copied must form an
// archive whose walk is whole and gives the same entries back.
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
#include "fuzz/entry_body.h"
#include "fuzz/fuzz_check.h"

using zelt::fuzz::Body;
using zelt::fuzz::Check;

namespace zelt {
namespace {

struct Seen {
  std::string name;
  std::string body;
};

}  // namespace
}  // namespace zelt

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelt;
  MemorySource source(data, size);
  std::int32_t start = 0;
  if (LocateArchive(source, start) != kIsArchive) return 0;
  const bool whole = EntryWalkIsWhole(source);

  static std::vector<std::uint8_t> plain(kMaxCodecBlock), packed(kMaxCodecBlock + kEncoderSlack);
  EntryReader reader;
  std::string label;
  BeginEntries(reader, source, label);
  MemorySink copy;
  Check(WriteArchiveStart(copy, label));
  std::vector<Seen> seen;
  std::int64_t previousEnd = reader.next;
  Entry entry;
  while (NextEntry(reader, entry)) {
    Check(entry.start == previousEnd);  // records follow each other
    Check(entry.bodyEnd <= reader.trailerPosition && entry.bodyOffset <= entry.bodyEnd);
    previousEnd = entry.bodyEnd;
    if (entry.type == kTypeArchive) {
      const FileEntryFields fields = ReadFileEntryFields(reader, entry);
      Check(fields.payloadOffset <= entry.bodyEnd);
      if (!fields.damaged && fields.size != kNoSize) {
        MemorySink restored;
        const PayloadResult result =
            ReadFilePayload(reader, entry, fields, restored, plain.data(), packed.data(), nullptr);
        Check(result != PayloadResult::kOutputFailed);
        // Decoded straight from the archive, as the stub does, the payload is the same.
        MemorySink streamed;
        Check(StreamFilePayload(reader, entry, fields, streamed, plain.data(), nullptr, nullptr) ==
                  result &&
              streamed.bytes == restored.bytes);
        // A complete payload restores exactly the size its entry names, or nothing for a kind
        // of payload that holds no data.
        const bool holdsData = fields.comp.empty() || fields.comp == kCompBlocks;
        if (result == PayloadResult::kComplete)
          Check(restored.bytes.size() == (holdsData ? std::size_t{fields.size} : 0));
      }
    } else if (entry.type == kTypeComment) {
      std::string text;
      if (ReadComment(reader, entry, text) == CommentResult::kText)
        Check(!text.empty() && text.size() <= entry.bodyLength);
    }
    Check(CopyEntry(reader, entry, copy, plain.data(), plain.size()));
    seen.push_back({entry.name, Body(source, entry)});
  }
  Check(reader.walkDamaged == !whole);
  Check(WriteArchiveEnd(copy, 0));

  // The copy: a whole walk over the same entries, byte for byte.
  MemorySource again(copy.bytes.data(), copy.bytes.size());
  Check(LocateArchive(again, start) == kIsArchive && start == 0);
  Check(EntryWalkIsWhole(again));
  EntryReader second;
  std::string secondLabel;
  Check(BeginEntries(second, again, secondLabel) && secondLabel == label);
  std::size_t i = 0;
  while (NextEntry(second, entry)) {
    Check(i < seen.size() && entry.name == seen[i].name && Body(again, entry) == seen[i].body);
    ++i;
  }
  Check(i == seen.size() && !second.walkDamaged);
  return 0;
}
