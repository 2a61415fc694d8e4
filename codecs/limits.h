// Limits shared by the block codecs.
#pragma once
#include <cstddef>

namespace zelt {

// A block holds 1 to 32 768 bytes; so does each of the two work buffers that carry blocks, bulk
// copies and the comment text.
inline constexpr std::size_t kMaxCodecBlock = 32768;
// An encoder may write this many bytes past the block's length before it notices that packing
// does not pay; destinations hold n + kEncoderSlack bytes.
inline constexpr std::size_t kEncoderSlack = 64;

}  // namespace zelt
