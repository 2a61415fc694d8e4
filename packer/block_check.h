// Decoding the DataBlocks of a payload on the run's threads, to learn whether they all decode.
#pragma once
#include <cstdint>

#include "archive/byte_source.h"

namespace zelt {

// A DataBlocksCheck (archive/salvage.h): the blocks are read in order on this thread and decoded
// on the coder's pool; with one thread, the scan's own check.
bool DecodeBlocksOnThreads(ByteSource& source, std::int64_t from, std::int64_t end,
                           std::uint32_t bytes, std::uint8_t* plain, std::uint8_t* packed);

}  // namespace zelt
