/*
 * Builds archive records, gathering the small framing pieces so that they reach the sink in one
 * write. An entry is made in a fixed order: BeginEntry, its number fields, EndFields, the payload
 * or blocks, then EndEntry. EntryWriter carries the sink, the body's offset and the descriptor
 * state between these calls.
 */
#include "archive/entry_writer.h"

#include <algorithm>
#include <cstring>

#include "archive/layout.h"

namespace zelt {
namespace {

// Small pieces are gathered here and sent to the sink in one write.
struct Record {
  // Holds two counted strings of the greatest length and 8 bytes more. The appends do not test
  // this bound, so a record with more pieces needs a larger array.
  std::uint8_t bytes[2 * (1 + kMaxCountedString) + 8];
  std::size_t length = 0;

  void CountedString(std::string_view text) {
    // Longer text is cut, not refused.
    const std::size_t n = std::min(text.size(), kMaxCountedString);
    bytes[length++] = static_cast<std::uint8_t>(n);
    std::memcpy(bytes + length, text.data(), n);
    length += n;
  }
  void Number(std::uint32_t value, std::size_t width) {
    // The low byte goes first: 10000 at width 4 becomes 0x10 0x27 0x00 0x00.
    for (std::size_t i = 0; i < width; ++i)
      bytes[length++] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  bool SendTo(ByteSink& sink) const { return sink.Write(bytes, length); }
};

}  // namespace

bool WriteArchiveStart(ByteSink& sink, std::string_view label) {
  Record r;
  std::memcpy(r.bytes, kMagic.data(), kMagic.size());
  r.length = kMagic.size();
  r.CountedString(label);
  return r.SendTo(sink);
}

bool WriteArchiveEnd(ByteSink& sink, std::int32_t start) {
  Record r;
  r.CountedString("");
  std::memcpy(r.bytes + r.length, kMagic.data(), kMagic.size());
  r.length += kMagic.size();
  r.Number(static_cast<std::uint32_t>(start), 4);
  return r.SendTo(sink);
}

bool WriteEntryHeader(ByteSink& sink, std::string_view name, std::uint32_t bodyLength) {
  Record r;
  r.CountedString(name);
  r.Number(bodyLength, 4);
  return r.SendTo(sink);
}

bool BeginEntry(EntryWriter& writer, ByteSink& sink, std::string_view name, std::string_view type) {
  writer.sink = &sink;
  writer.descriptorWritten = false;
  Record r;
  r.CountedString(name);
  r.Number(0, 4);  // the body length, filled in by EndEntry
  // Must be worked out before the record is sent and while it holds just the name and length. With
  // the sink at 100 and a 5-byte name this is 100 + 6 + 4 = 110, and EndEntry patches the four
  // bytes at 106.
  writer.bodyOffset = sink.Position() + static_cast<std::int64_t>(r.length);
  r.CountedString("");  // the reserved string
  r.CountedString(type);
  return r.SendTo(sink);
}

bool WriteNumberField(EntryWriter& writer, std::string_view tag, std::uint32_t value,
                      std::uint8_t length) {
  Record r;
  r.CountedString(tag);
  r.bytes[r.length++] = length;
  r.Number(value, length);
  return r.SendTo(*writer.sink);
}

bool EndFields(EntryWriter& writer) {
  const std::uint8_t end = 0;
  return writer.sink->Write(&end, 1);
}

bool WritePayload(EntryWriter& writer, const void* data, std::size_t n) {
  return writer.sink->Write(data, n);
}

bool BlockIsPacked(std::string_view method, std::uint16_t n, std::uint16_t p) {
  // A packed block takes 1 + D + 2 + 2 + p bytes and a stored one 1 + 2 + n, so this holds only
  // when packing is smaller. With D = 3 and p = 500, n = 505 is stored and 506 packed. The full D
  // counts even where the short form will be written.
  return method.size() + p + 2 < n;
}

bool WritePackedBlockHead(EntryWriter& writer, std::string_view method, std::uint16_t n,
                          std::uint16_t p) {
  Record r;
  // The short form repeats the entry's first descriptor, so all packed blocks of one entry must
  // use the same method.
  r.CountedString(writer.descriptorWritten ? std::string_view(RepeatDescriptor()) : method);
  r.Number(n, 2);
  r.Number(p, 2);
  writer.descriptorWritten = true;
  return r.SendTo(*writer.sink);
}

bool WriteStoredBlock(EntryWriter& writer, const std::uint8_t* plain, std::uint16_t n) {
  Record r;
  r.CountedString("");
  r.Number(n, 2);
  return r.SendTo(*writer.sink) && writer.sink->Write(plain, n);
}

bool WriteDataBlock(EntryWriter& writer, std::string_view method, const std::uint8_t* plain,
                    std::uint16_t n, const std::uint8_t* packed, std::uint16_t p) {
  if (BlockIsPacked(method, n, p))
    return WritePackedBlockHead(writer, method, n, p) && writer.sink->Write(packed, p);
  return WriteStoredBlock(writer, plain, n);
}

bool EndEntry(EntryWriter& writer) {
  const auto length = static_cast<std::uint32_t>(writer.sink->Position() - writer.bodyOffset);
  Record r;
  r.Number(length, 4);
  return writer.sink->Patch(writer.bodyOffset - 4, r.bytes, 4);
}

}  // namespace zelt
