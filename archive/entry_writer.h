// The one writer of archive records: the archive's start and trailer, and each entry's framing,
// fields and payload. The body length is filled in when the entry ends, by a patch that leaves
// the sink's buffered bytes where they are. Every call returns false once the sink refused a
// write.
#pragma once
#include <cstdint>
#include <string_view>

#include "archive/byte_sink.h"

namespace zelt {

// The start magic and the label.
bool WriteArchiveStart(ByteSink& sink, std::string_view label);
// The end mark, the trailer magic and the archive start offset: the last bytes of the archive.
bool WriteArchiveEnd(ByteSink& sink, std::int32_t start);

// A record's name and body length, as CopyEntry and an in-place move write them.
bool WriteEntryHeader(ByteSink& sink, std::string_view name, std::uint32_t bodyLength);

struct EntryWriter {
  ByteSink* sink = nullptr;
  std::int64_t bodyOffset = 0;
  bool descriptorWritten = false;  // a packed block of this entry carried the full descriptor
};

// The name, room for the body length, the reserved string and the type tag.
bool BeginEntry(EntryWriter& writer, ByteSink& sink, std::string_view name, std::string_view type);
// A field holding a little-endian number of `length` bytes (1, 2 or 4).
bool WriteNumberField(EntryWriter& writer, std::string_view tag, std::uint32_t value,
                      std::uint8_t length);
bool EndFields(EntryWriter& writer);
// Payload bytes as they are: stored file data, or the comment text.
bool WritePayload(EntryWriter& writer, const void* data, std::size_t n);
// One DataBlock of n plain bytes whose packed form under `method` is the p bytes at `packed`:
// written packed when that saves more than the descriptor costs (D + p + 2 < n), with the full
// descriptor the first time and the one-byte form after it, else stored.
bool WriteDataBlock(EntryWriter& writer, std::string_view method, const std::uint8_t* plain,
                    std::uint16_t n, const std::uint8_t* packed, std::uint16_t p);
// The same in two steps, for packed bytes that are not at hand in one buffer: whether the block
// is written packed, then, when it is, its head, which the caller follows with the p bytes.
bool BlockIsPacked(std::string_view method, std::uint16_t n, std::uint16_t p);
bool WritePackedBlockHead(EntryWriter& writer, std::string_view method, std::uint16_t n,
                          std::uint16_t p);
// A stored DataBlock.
bool WriteStoredBlock(EntryWriter& writer, const std::uint8_t* plain, std::uint16_t n);
// Fills in the body length.
bool EndEntry(EntryWriter& writer);

}  // namespace zelt
