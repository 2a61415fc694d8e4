// The archive format's constants: magic, entry types, field tags and method descriptors.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "codecs/limits.h"

namespace zelt {

inline constexpr std::string_view kMagic = "Zelm";
inline constexpr std::size_t kTrailerSize = 9;  // empty name, magic, start offset

inline constexpr std::string_view kTypeArchive = "Archive";
inline constexpr std::string_view kTypeComment = "Comment";
inline constexpr std::string_view kCommentName = "Comment";

inline constexpr std::string_view kTagSize = "Size";
inline constexpr std::string_view kTagAttr = "MsAttr";
inline constexpr std::string_view kTagTime = "MsTime";
inline constexpr std::string_view kTagComp = "Comp";
inline constexpr std::string_view kTagBlock = "Block";

// Longest descriptor or "Comp" value a reader keeps; longer ones mark a damaged entry.
inline constexpr std::size_t kMaxDescriptor = 64;
// A counted string's length byte allows 255 characters: the longest stored name, tag or label.
inline constexpr std::size_t kMaxCountedString = 255;
inline constexpr std::size_t kMaxStoredName = kMaxCountedString;
// The comment text is read whole into one work buffer.
inline constexpr std::size_t kMaxComment = kMaxCodecBlock;

// The LZ descriptor: "LZ", 0, then the field widths 8, 16, 8, level, 16.
inline std::string LzDescriptor(std::uint8_t level) {
  return std::string("LZ\x00\x08\x10\x08", 6) + static_cast<char>(level) + '\x10';
}
inline std::string RleDescriptor() { return std::string("RLE\x00\x08\x08", 6); }
// Stands for the last full descriptor of the same entry.
inline std::string RepeatDescriptor() { return std::string(1, '\0'); }
// The "Comp" value of a payload made of DataBlocks, the only one defined.
inline constexpr std::string_view kCompBlocks{"\0", 1};

// Positions and sizes in an archive are signed 32-bit: nothing written may reach 2^31 bytes.
inline constexpr std::int64_t kMaxArchiveSize = std::int64_t{1} << 31;

}  // namespace zelt
