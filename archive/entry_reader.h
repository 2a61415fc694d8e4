// The one reader of an archive's entries: the walk over the records, each entry's type, fields,
// payload and comment, with every kind of damage classified once.
//
// Walk damage: a record that cannot be trusted to lead to the next one (a name or body that runs
// into the trailer, a negative body length, no end mark where the entries end). The walk stops
// before that record; nothing behind it is read. Damage inside an entry (its type, fields,
// blocks or data running past its body, a decoder's complaint) concerns that entry alone: the
// walk goes on with the next record. Nothing is ever read past an entry's body, or past the
// entry area.
#pragma once
#include <cstdint>
#include <string>

#include "archive/byte_sink.h"
#include "archive/byte_source.h"
#include "codecs/method.h"

namespace zelt {

struct EntryReader {
  ByteSource* source = nullptr;
  std::int64_t next = 0;             // where the next record starts
  std::int64_t trailerPosition = 0;  // the trailer's empty name: the end of the entry area
  bool walkDamaged = false;          // the walk stopped at a record it cannot trust
};

struct Entry {
  std::string name;
  std::int64_t start = 0;  // where the record (its name) starts
  std::int64_t bodyOffset = 0;
  std::uint32_t bodyLength = 0;
  std::int64_t bodyEnd = 0;
  std::string type;          // the type tag; empty when it could not be read
  bool typeDamaged = false;  // the reserved string or the type tag runs past the body
  std::int64_t fieldsOffset = 0;
};

// Begins the walk with the source positioned right after the start magic: reads the label and
// leaves the reader on the first record. False (walk damage) when the label runs past the entry
// area.
bool BeginEntries(EntryReader& reader, ByteSource& source, std::string& label);

// Reads the next record's header, reserved string and type tag. False at the end mark, and at
// walk damage (then `reader.walkDamaged` is set and `entry` is not a record).
bool NextEntry(EntryReader& reader, Entry& entry);

// Whether the walk from the source's position (right after the start magic) reaches the end
// mark; the source's position is restored.
bool EntryWalkIsWhole(ByteSource& source);

inline constexpr std::uint32_t kNoSize = 0xFFFFFFFF;

struct FileEntryFields {
  std::uint32_t size = kNoSize;  // kNoSize when there is no usable "Size" field
  std::int64_t sizeOffset = 0;   // where the value of that "Size" field lies
  std::uint8_t attributes = 0;
  std::uint32_t dateTime = 0;  // 0 when there is no usable "MsTime" field
  bool hasDateTime = false;
  std::string comp;  // the payload kind; empty without a "Comp" field
  std::uint16_t blockSize = 0;
  bool damaged = false;  // the list runs past the body, or a value is too long
  std::int64_t payloadOffset = 0;
};

// The fields of an "Archive" entry, taken when their length is the expected one.
FileEntryFields ReadFileEntryFields(EntryReader& reader, const Entry& entry);

enum class PayloadResult { kComplete, kDamaged, kOutputFailed };

// Called after each block or chunk of a payload reaches the output, with its byte count.
using PayloadProgress = void (*)(std::int64_t bytes, std::int64_t archivePosition);

// Restores the payload of a file entry into `output` through the two work buffers (each
// kMaxCodecBlock bytes: nothing longer is read into either or decoded): `size` raw bytes without
// "Comp", DataBlocks with "Comp" 00, nothing for any other kind. Damaged: data past the body,
// a block of 0 bytes or more than remain, N or P above the buffers, the one-byte descriptor
// before a full one, a descriptor longer than kMaxDescriptor, a decoder's complaint.
PayloadResult ReadFilePayload(EntryReader& reader, const Entry& entry,
                              const FileEntryFields& fields, ByteSink& output, std::uint8_t* plain,
                              std::uint8_t* packed, PayloadProgress progress);
// The same with every packed block decoded straight from the source, in order, through a small
// chunk (codecs/packed_input.h): one 32 KiB buffer fewer, `packed` is not used.
PayloadResult StreamFilePayload(EntryReader& reader, const Entry& entry,
                                const FileEntryFields& fields, ByteSink& output,
                                std::uint8_t* plain, std::uint8_t* packed,
                                PayloadProgress progress);

// The DataBlocks of a payload one by one, under the damage rules of ReadFilePayload, for a
// reader that decodes them elsewhere.
struct DataBlockCursor {
  std::int64_t position = 0;  // where the next block starts
  std::int64_t bodyEnd = 0;
  std::uint32_t remaining = 0;  // bytes the blocks have still to restore
  std::string lastFull;         // what the one-byte descriptor stands for
};
struct DataBlockFrame {
  std::string descriptor;  // the full descriptor (the one-byte form resolved); empty: stored
  std::uint16_t n = 0;     // bytes the block restores
  std::uint16_t p = 0;     // packed bytes; 0 for a stored block
};
enum class BlockStep { kBlock, kEnd, kDamaged };

DataBlockCursor BeginDataBlocks(const Entry& entry, const FileEntryFields& fields);
// Reads the next block: a stored block's n bytes into `plain`, a packed block's p bytes into
// `packed`; without `packed`, the source is left at the packed bytes. kEnd once the blocks have
// restored the entry's size.
BlockStep NextDataBlock(ByteSource& source, DataBlockCursor& cursor, DataBlockFrame& block,
                        std::uint8_t* plain, std::uint8_t* packed);

// A packed block that NextDataBlock framed without `packed`, decoded straight from the source,
// which stands at its packed bytes, through a small chunk.
DecodeResult DecodeBlockFromSource(ByteSource& source, const DataBlockFrame& block,
                                   std::uint8_t* plain);

enum class CommentResult { kText, kNoText, kDamaged };

// The text of a "Comment" entry. No text: no usable "Size", a size of 0, or a "Comp" field with
// a value (no compressed comment is defined). Damaged: the fields or the text run past the body.
CommentResult ReadComment(EntryReader& reader, const Entry& entry, std::string& text);
// The same into a work buffer (kMaxCodecBlock bytes), for a program with little memory; a text
// longer than the buffer is damage. `length` gets the text's length.
CommentResult ReadComment(EntryReader& reader, const Entry& entry, std::uint8_t* buffer,
                          std::size_t& length);

// Copies the record, header and body, byte for byte to the end of `sink` through `buffer`
// (bufferSize bytes, at least 1). False when the sink refused a write or the body could not be
// read.
bool CopyEntry(EntryReader& reader, const Entry& entry, ByteSink& sink, std::uint8_t* buffer,
               std::size_t bufferSize);

}  // namespace zelt
