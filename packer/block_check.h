// Decoding the DataBlocks of a payload on the run's threads, to learn whether they all decode.
#pragma once
#include "archive/salvage.h"
#include "packer/block_coder.h"

namespace zelt {

// A DataBlocksCheck (archive/salvage.h) on `coder`: the blocks are read in order on this thread
// and decoded on the pool, which the first check starts with the threads the host allows; with
// one thread, the scan's own check.
DataBlocksCheck BlocksCheckOnThreads(BlockCoder& coder);

}  // namespace zelt
