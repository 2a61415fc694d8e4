/*
 * Parses a file entry's body in two passes over one forward-moving archive position: first the
 * tagged fields, then the blocks of the payload. The field pass must come first, since the block
 * pass does no seek and starts where the archive stands. Both measure that position against
 * bodyEnd.
 */
#include "archive/file_entry.h"

#include "archive/entry_walk.h"
#include "archive/layout.h"
#include "archive/record_stream.h"
#include "codecs/method.h"

namespace zelt {

FileEntryFields ReadFileEntryFields(File& archive, std::int64_t bodyEnd) {
  FileEntryFields fields;
  std::string tag;
  std::uint8_t length;
  for (;;) {
    if (FilePosition(archive) >= bodyEnd) {
      fields.damaged = true;
      return fields;
    }
    if (!NextField(archive, tag, length)) break;
    if (tag == kTagSize && length == 4) {
      fields.size = ReadU32(archive);
    } else if (tag == kTagAttr && length == 1) {
      ReadBytes(archive, &fields.attributes, 1);
    } else if (tag == kTagTime && length == 4) {
      fields.dateTime = ReadU32(archive);
    } else if (tag == kTagBlock && length == 2) {
      fields.blockSize = ReadU16(archive);
    } else if (tag == kTagComp) {
      // An overlong value is still read in full, so that the next field is looked for at the right
      // position.
      if (length > kMaxDescriptor) fields.damaged = true;
      fields.comp.assign(length, '\0');
      ReadBytes(archive, fields.comp.data(), length);
    } else {
      // Known tags with an unexpected length land here too: a "Size" of 2 bytes is skipped and
      // size stays kNoSize.
      SkipBytes(archive, length);
    }
  }
  // The last field may have run over the body's end without the check above seeing it, and a
  // field that could not be read is as untrustworthy as one that is not there.
  if (FilePosition(archive) > bodyEnd || IoResult() != 0) fields.damaged = true;
  return fields;
}

bool DecodeDataBlocks(File& archive, File& output, std::uint32_t size, std::int64_t bodyEnd,
                      std::uint8_t* plain, std::uint8_t* packed,
                      void (*afterBlock)(File& archive, std::uint16_t n)) {
  std::string lastFull, descriptor;
  std::uint32_t remaining = size;
  while (remaining != 0) {
    if (FilePosition(archive) >= bodyEnd) return false;
    std::uint8_t length = 0;
    ReadBytes(archive, &length, 1);
    if (length > kMaxDescriptor) return false;
    descriptor.assign(length, '\0');
    ReadBytes(archive, descriptor.data(), length);
    if (descriptor == RepeatDescriptor()) {
      if (lastFull.empty()) return false;  // the short form never comes first
      descriptor = lastFull;
    } else if (!descriptor.empty()) {
      // Stored blocks leave lastFull alone, so a short form after one still means the last packed
      // block's descriptor.
      lastFull = descriptor;
    }
    const std::uint16_t n = ReadU16(archive);
    // A zero n would never bring the loop to its end, and one above remaining would wrap the
    // counter. With size 10, blocks of 6 and 4 finish; 6 and 5 fail, as only 4 remain.
    if (n == 0 || n > remaining || n > kMaxCodecBlock) return false;
    if (descriptor.empty()) {
      if (FilePosition(archive) + n > bodyEnd) return false;
      ReadBytes(archive, plain, n);
    } else {
      const std::uint16_t p = ReadU16(archive);
      if (p > kMaxCodecBlock || FilePosition(archive) + p > bodyEnd) return false;
      ReadBytes(archive, packed, p);
      if (DecodeBlock(descriptor, packed, p, plain, n) != DecodeResult::kOk) return false;
    }
    WriteBytes(output, plain, n);
    if (afterBlock != nullptr) afterBlock(archive, n);
    remaining -= n;
  }
  return true;
}

}  // namespace zelt
