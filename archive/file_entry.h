// Reading the body of a file entry: its fields and its DataBlocks. Both programs' unpacking uses
// these; nothing here reads past the entry's body.
#pragma once
#include <cstdint>
#include <string>

#include "fs/file.h"

namespace zelt {

inline constexpr std::uint32_t kNoSize = 0xFFFFFFFF;

struct FileEntryFields {
  std::uint32_t size = kNoSize;  // kNoSize when there is no usable "Size" field
  std::uint8_t attributes = 0;
  std::uint32_t dateTime = 0;    // 0 when there is no usable "MsTime" field
  std::string comp;              // the payload kind; empty without a "Comp" field
  std::uint16_t blockSize = 0;
  bool damaged = false;          // the list ran past the body, could not be read, or a value is too long
};

// Reads the field list, the archive positioned just after the type tag.
FileEntryFields ReadFileEntryFields(File& archive, std::int64_t bodyEnd);

// Decodes the DataBlocks of `size` bytes into `output` through the two work buffers, calling
// `afterBlock` (when given) after each block is written. False when the payload is damaged: a
// block of 0 bytes or more than remain, N or P above the buffers, the one-byte descriptor before
// a full one, a descriptor longer than 64 bytes, data past the body, or a decoder's complaint.
bool DecodeDataBlocks(File& archive, File& output, std::uint32_t size, std::int64_t bodyEnd,
                      std::uint8_t* plain, std::uint8_t* packed,
                      void (*afterBlock)(File& archive, std::uint16_t n));

}  // namespace zelt
