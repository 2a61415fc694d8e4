/*
 * Walks an archive's records through a ByteSource and takes each one apart. BeginEntries must run
 * first; NextEntry then yields one Entry at a time, whose offsets let the field, comment and copy
 * routines seek to their own part. The source may therefore be left anywhere between records,
 * because the walk resumes from the stored position of the next one. Parsing goes through
 * BoundedRead, limited to the entry area or to the entry's body, and payloads pass block by block
 * into a ByteSink.
 */
#include "archive/entry_reader.h"

#include <algorithm>

#include "archive/entry_writer.h"
#include "archive/layout.h"
#include "codecs/limits.h"
#include "codecs/method.h"
#include "codecs/packed_input.h"

namespace zelt {
namespace {

// Reads from the source up to a limit; a read that would cross it, or that the source cannot
// deliver, fails and leaves `ok` false for good.
struct BoundedRead {
  ByteSource& source;
  std::int64_t end;
  bool ok = true;

  bool Bytes(void* destination, std::size_t n) {
    // Once ok is false the source is left alone, so callers can make several reads and test ok
    // after the last. The limit is tested before reading: at position 98 with end 100, n = 2
    // passes and n = 3 fails.
    if (!ok || source.Position() + static_cast<std::int64_t>(n) > end ||
        source.Read(destination, n) != n)
      ok = false;
    return ok;
  }
  // A read refused by the limit gives 0, which looks like a real 0; ok tells them apart.
  std::uint8_t U8() {
    std::uint8_t b = 0;
    Bytes(&b, 1);
    return b;
  }
  std::uint16_t U16() {
    std::uint8_t b[2] = {0, 0};
    Bytes(b, 2);
    // The low byte comes first: 0x34 0x12 gives 0x1234.
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }
  std::uint32_t U32() {
    std::uint8_t b[4] = {0, 0, 0, 0};
    Bytes(b, 4);
    return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
           (std::uint32_t{b[3]} << 24);
  }
  bool CountedString(std::string& text) {
    const std::uint8_t length = U8();
    if (!ok) return false;
    text.resize(length);
    return Bytes(text.data(), length);
  }
  // Moves without reading, so the limit is tested but not whether the source really holds the
  // bytes.
  bool Skip(std::int64_t n) {
    if (!ok || source.Position() + n > end) return ok = false;
    source.Seek(source.Position() + n);
    return true;
  }
};

// The next field's tag and value length; false at the empty tag or when the list breaks off
// (then `in.ok` is false).
bool NextField(BoundedRead& in, std::string& tag, std::uint8_t& length) {
  if (!in.CountedString(tag) || tag.empty()) return false;
  length = in.U8();
  return in.ok;
}

}  // namespace

bool BeginEntries(EntryReader& reader, ByteSource& source, std::string& label) {
  reader.source = &source;
  // A source shorter than the trailer gives a negative position here; the label's first read then
  // crosses the limit and the walk counts as damaged.
  reader.trailerPosition = source.Size() - static_cast<std::int64_t>(kTrailerSize);
  reader.walkDamaged = false;
  BoundedRead in{source, reader.trailerPosition};
  label.clear();
  if (!in.CountedString(label)) {
    label.clear();
    reader.walkDamaged = true;
    return false;
  }
  reader.next = source.Position();
  return true;
}

bool NextEntry(EntryReader& reader, Entry& entry) {
  // A next equal to trailerPosition still goes on, since the end mark stands there. One past it is
  // the finished state set below, so further calls keep returning false.
  if (reader.walkDamaged || reader.next > reader.trailerPosition) return false;
  ByteSource& source = *reader.source;
  source.Seek(reader.next);
  // The trailer's own first byte is the end mark, so the header may reach into it by one byte.
  BoundedRead in{source, reader.trailerPosition + 1};
  entry.start = reader.next;
  const std::uint8_t nameLength = in.U8();
  if (!in.ok) {
    reader.walkDamaged = true;
    return false;
  }
  if (nameLength == 0) {
    reader.next = reader.trailerPosition + 1;  // the walk is over
    return false;
  }
  // A name may not use that extra byte, so the limit goes back to the trailer. A non-zero byte
  // where the end mark belongs thus fails in the name read and marks the walk damaged.
  in.end = reader.trailerPosition;
  entry.name.resize(nameLength);
  in.Bytes(entry.name.data(), nameLength);
  // Taken as signed, so 0x80000000 and above turn negative and are refused below. The sum with
  // bodyOffset is made in 64 bits and cannot wrap.
  const auto length = static_cast<std::int32_t>(in.U32());
  entry.bodyOffset = source.Position();
  if (!in.ok || length < 0 || entry.bodyOffset + length > reader.trailerPosition) {
    reader.walkDamaged = true;
    return false;
  }
  entry.bodyLength = static_cast<std::uint32_t>(length);
  entry.bodyEnd = entry.bodyOffset + length;
  reader.next = entry.bodyEnd;

  // The next record's place is already stored, so a failure from here on sets typeDamaged and
  // leaves the walk intact. A failed U8 or Skip keeps ok false, and CountedString then reports it
  // for all three steps.
  BoundedRead body{source, entry.bodyEnd};
  std::uint8_t reserved = body.U8();
  body.Skip(reserved);
  entry.typeDamaged = !body.CountedString(entry.type);
  if (entry.typeDamaged) entry.type.clear();
  entry.fieldsOffset = source.Position();
  return true;
}

bool EntryWalkIsWhole(ByteSource& source) {
  const std::int64_t resume = source.Position();
  EntryReader reader;
  std::string label;
  Entry entry;
  // The entries themselves are ignored; the calls are made for walkDamaged, which the label or a
  // record header can set. Damage inside a body does not count.
  if (BeginEntries(reader, source, label))
    while (NextEntry(reader, entry)) {
    }
  source.Seek(resume);
  return !reader.walkDamaged;
}

FileEntryFields ReadFileEntryFields(EntryReader& reader, const Entry& entry) {
  FileEntryFields fields;
  ByteSource& source = *reader.source;
  source.Seek(entry.fieldsOffset);
  BoundedRead in{source, entry.bodyEnd};
  // Without a readable type, fieldsOffset does not mark a field list. Clearing ok keeps the loop
  // from starting and returns the defaults with damaged set.
  if (entry.typeDamaged) in.ok = false;
  std::string tag;
  std::uint8_t length = 0;
  while (NextField(in, tag, length)) {
    // A number field of another length, such as a 2-byte size, falls through to Skip and keeps its
    // default. When a tag occurs twice, the later usable value wins.
    if (tag == kTagSize && length == 4) {
      fields.sizeOffset = source.Position();
      fields.size = in.U32();
    } else if (tag == kTagAttr && length == 1) {
      fields.attributes = in.U8();
    } else if (tag == kTagTime && length == 4) {
      fields.dateTime = in.U32();
      fields.hasDateTime = true;
    } else if (tag == kTagBlock && length == 2) {
      fields.blockSize = in.U16();
    } else if (tag == kTagComp) {
      // Clearing ok turns the Bytes call below into a no-op and ends the loop at the next
      // NextField.
      if (length > kMaxDescriptor) in.ok = false;
      fields.comp.resize(length);
      in.Bytes(fields.comp.data(), length);
    } else {
      in.Skip(length);
    }
  }
  fields.damaged = !in.ok;
  // After the empty tag the source stands on the payload's first byte. With damaged set, this is
  // just where reading stopped.
  fields.payloadOffset = source.Position();
  return fields;
}

namespace {

// A packed block that NextDataBlock framed, decoded from `packed`, or, without it, straight from
// the source where NextDataBlock left it.
DecodeResult DecodeFromBuffer(ByteSource&, const DataBlockFrame& block, std::uint8_t* plain,
                              const std::uint8_t* packed) {
  return DecodeBlock(block.descriptor, packed, block.p, plain, block.n);
}

DecodeResult DecodeFromSource(ByteSource& source, const DataBlockFrame& block, std::uint8_t* plain,
                              const std::uint8_t*) {
  return DecodeBlockFromSource(source, block, plain);
}

// The payload with one of the two above: each program links only the form it uses.
template <auto kDecode>
PayloadResult ReadPayloadWith(EntryReader& reader, const Entry& entry,
                              const FileEntryFields& fields, ByteSink& output, std::uint8_t* plain,
                              std::uint8_t* packed, PayloadProgress progress) {
  ByteSource& source = *reader.source;
  source.Seek(fields.payloadOffset);
  BoundedRead in{source, entry.bodyEnd};
  if (fields.comp.empty()) {
    // Tested before the first write, so a size that does not fit puts nothing out. A missing size
    // counts as 0xFFFFFFFF, which no body can hold, because NextEntry refuses lengths above
    // 0x7FFFFFFF.
    if (fields.payloadOffset + std::int64_t{fields.size} > entry.bodyEnd)
      return PayloadResult::kDamaged;
    std::int64_t left = fields.size;
    while (left > 0) {
      // The plain buffer holds kMaxCodecBlock bytes. If that is 32768, a size of 70000 goes out as
      // 32768, 32768 and 4464.
      const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(left, kMaxCodecBlock));
      if (!in.Bytes(plain, chunk)) return PayloadResult::kDamaged;
      if (!output.Write(plain, chunk)) return PayloadResult::kOutputFailed;
      if (progress != nullptr) progress(static_cast<std::int64_t>(chunk), source.Position());
      left -= static_cast<std::int64_t>(chunk);
    }
    return PayloadResult::kComplete;
  }
  if (fields.comp != kCompBlocks) return PayloadResult::kComplete;  // no data defined

  DataBlockCursor cursor = BeginDataBlocks(entry, fields);
  DataBlockFrame block;
  for (;;) {
    switch (NextDataBlock(source, cursor, block, plain, packed)) {
      case BlockStep::kEnd:
        return PayloadResult::kComplete;
      case BlockStep::kDamaged:
        // Earlier blocks have already reached the output, so the caller may be left with the front
        // part of the data.
        return PayloadResult::kDamaged;
      case BlockStep::kBlock:
        break;
    }
    // An empty descriptor means a stored block, whose bytes NextDataBlock has already put into
    // plain.
    if (!block.descriptor.empty() && kDecode(source, block, plain, packed) != DecodeResult::kOk)
      return PayloadResult::kDamaged;
    if (!output.Write(plain, block.n)) return PayloadResult::kOutputFailed;
    if (progress != nullptr) progress(block.n, source.Position());
  }
}

}  // namespace

PayloadResult ReadFilePayload(EntryReader& reader, const Entry& entry,
                              const FileEntryFields& fields, ByteSink& output, std::uint8_t* plain,
                              std::uint8_t* packed, PayloadProgress progress) {
  return ReadPayloadWith<DecodeFromBuffer>(reader, entry, fields, output, plain, packed, progress);
}

PayloadResult StreamFilePayload(EntryReader& reader, const Entry& entry,
                                const FileEntryFields& fields, ByteSink& output,
                                std::uint8_t* plain, std::uint8_t*, PayloadProgress progress) {
  // The nullptr is what makes NextDataBlock leave the source at the packed bytes, where
  // DecodeFromSource starts reading.
  return ReadPayloadWith<DecodeFromSource>(reader, entry, fields, output, plain, nullptr, progress);
}

DecodeResult DecodeBlockFromSource(ByteSource& source, const DataBlockFrame& block,
                                   std::uint8_t* plain) {
  PackedStream stream;
  stream.read = [](void* context, std::uint8_t* destination, std::size_t n) {
    return static_cast<ByteSource*>(context)->Read(destination, n);
  };
  stream.context = &source;
  // NextDataBlock has checked that these p bytes lie inside the body; the count is handed on to
  // the stream.
  stream.left = block.p;
  return DecodeBlock(block.descriptor, stream, plain, block.n);
}

DataBlockCursor BeginDataBlocks(const Entry& entry, const FileEntryFields& fields) {
  DataBlockCursor cursor;
  cursor.position = fields.payloadOffset;
  cursor.bodyEnd = entry.bodyEnd;
  cursor.remaining = fields.size;
  return cursor;
}

BlockStep NextDataBlock(ByteSource& source, DataBlockCursor& cursor, DataBlockFrame& block,
                        std::uint8_t* plain, std::uint8_t* packed) {
  // An entry of size 0 ends here, before anything is read.
  if (cursor.remaining == 0) return BlockStep::kEnd;
  source.Seek(cursor.position);
  BoundedRead in{source, cursor.bodyEnd};
  const std::uint8_t length = in.U8();
  if (!in.ok || length > kMaxDescriptor) return BlockStep::kDamaged;
  std::string& descriptor = block.descriptor;
  descriptor.resize(length);
  in.Bytes(descriptor.data(), length);
  // Resolves the short form so that the decoder gets the full descriptor. A stored block leaves
  // lastFull alone, so packed, stored, packed may use the short form for the third block.
  if (descriptor == RepeatDescriptor()) {
    if (cursor.lastFull.empty()) return BlockStep::kDamaged;  // the short form never comes first
    descriptor = cursor.lastFull;
  } else if (!descriptor.empty()) {
    cursor.lastFull = descriptor;
  }
  block.n = in.U16();
  // An n above remaining would wrap the unsigned subtraction at the end: 100 left minus 101 gives
  // 4294967295. This test also catches a descriptor that could not be read in full.
  if (!in.ok || block.n == 0 || block.n > cursor.remaining || block.n > kMaxCodecBlock)
    return BlockStep::kDamaged;
  block.p = 0;
  if (descriptor.empty()) {
    if (!in.Bytes(plain, block.n)) return BlockStep::kDamaged;
    cursor.position = source.Position();
  } else {
    block.p = in.U16();
    if (!in.ok || block.p > kMaxCodecBlock) return BlockStep::kDamaged;
    const std::int64_t packedAt = source.Position();
    if (packed != nullptr ? !in.Bytes(packed, block.p) : !in.Skip(block.p))
      return BlockStep::kDamaged;
    // Taken before seeking back, so the next block is found however many packed bytes the decoder
    // consumes. A block at 1000 with a 3-byte descriptor has its packed bytes at 1000 + 1 + 3 + 2
    // + 2 = 1008; with p = 500 the next one starts at 1508.
    cursor.position = source.Position();
    if (packed == nullptr) source.Seek(packedAt);  // the decoder reads them from here
  }
  cursor.remaining -= block.n;
  return BlockStep::kBlock;
}

namespace {

// The comment's fields; on kText the source stands at its `length` bytes of text.
CommentResult FindCommentText(BoundedRead& in, const Entry& entry, std::uint16_t& length) {
  if (entry.typeDamaged) return CommentResult::kDamaged;
  length = 0;
  std::string tag;
  std::uint8_t valueLength = 0;
  while (NextField(in, tag, valueLength)) {
    // The size is two bytes wide here, against four in a file entry; one of another width is
    // skipped and the comment counts as having no text.
    if (tag == kTagSize && valueLength == 2) {
      length = in.U16();
    } else if (tag == kTagComp && valueLength != 0) {
      // Returns at once, without checking the rest of the list. A field with an empty value goes
      // to Skip instead and changes nothing.
      return CommentResult::kNoText;  // no compressed comment is defined
    } else {
      in.Skip(valueLength);
    }
  }
  if (!in.ok) return CommentResult::kDamaged;
  return length == 0 ? CommentResult::kNoText : CommentResult::kText;
}

}  // namespace

CommentResult ReadComment(EntryReader& reader, const Entry& entry, std::string& text) {
  reader.source->Seek(entry.fieldsOffset);
  BoundedRead in{*reader.source, entry.bodyEnd};
  // Stays unset when the type is damaged, so it may be read only after kText.
  std::uint16_t length;
  const CommentResult result = FindCommentText(in, entry, length);
  if (result != CommentResult::kText) return result;
  text.resize(length);
  return in.Bytes(text.data(), length) ? CommentResult::kText : CommentResult::kDamaged;
}

CommentResult ReadComment(EntryReader& reader, const Entry& entry, std::uint8_t* buffer,
                          std::size_t& length) {
  reader.source->Seek(entry.fieldsOffset);
  BoundedRead in{*reader.source, entry.bodyEnd};
  std::uint16_t size;
  const CommentResult result = FindCommentText(in, entry, size);
  if (result != CommentResult::kText) return result;
  // Set even when the text is then refused, so the caller may use it only with kText. The size is
  // tested before the read, which keeps an overlong text out of the buffer.
  length = size;
  return size <= kMaxComment && in.Bytes(buffer, size) ? CommentResult::kText
                                                       : CommentResult::kDamaged;
}

bool CopyEntry(EntryReader& reader, const Entry& entry, ByteSink& sink, std::uint8_t* buffer,
               std::size_t bufferSize) {
  // The header is rebuilt from the name and length, while the body is copied unparsed, so an entry
  // with damaged fields keeps its bytes. A later failure leaves a partial record in the sink.
  if (!WriteEntryHeader(sink, entry.name, entry.bodyLength)) return false;
  ByteSource& source = *reader.source;
  source.Seek(entry.bodyOffset);
  std::int64_t left = entry.bodyLength;
  while (left > 0) {
    // A bufferSize of 0 would give chunks of 0 bytes and the loop would not end.
    const auto chunk = static_cast<std::size_t>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(bufferSize)));
    if (source.Read(buffer, chunk) != chunk || !sink.Write(buffer, chunk)) return false;
    left -= static_cast<std::int64_t>(chunk);
  }
  return true;
}

}  // namespace zelt
