/*
 * Reads data blocks in order on the calling thread into the coder's ring and collects the verdicts
 * oldest first, to learn whether every block decodes; without workers the plain sequential check
 * runs instead.
 */
#include "packer/block_check.h"

#include "archive/entry_reader.h"
#include "fs/threads.h"

namespace zelt {
namespace {

// Takes the oldest job back; false when it was a block that did not decode.
bool ReleaseDecoded(BlockCoder& coder) {
  const CodingJob& job = OldestJob(coder);
  // A passed job leaves `decoded` as the slot's earlier use set it, so the kind is tested first.
  const bool decoded = job.kind != CodingKind::kDecode || job.decoded == DecodeResult::kOk;
  ReleaseOldestJob(coder);
  return decoded;
}

bool DecodeBlocksOnThreads(void* context, ByteSource& source, std::int64_t from, std::int64_t end,
                           std::uint32_t bytes, std::uint8_t* plain, std::uint8_t* packed) {
  BlockCoder& coder = *static_cast<BlockCoder*>(context);
  if (!CoderStarted(coder)) StartBlockCoder(coder, ThreadsToUse());
  if (!HasWorkers(coder)) return DecodeDataBlocks(source, from, end, bytes, plain, packed);
  DataBlockCursor cursor;
  cursor.position = from;
  cursor.bodyEnd = end;
  cursor.remaining = bytes;
  DataBlockFrame frame;
  bool whole = true;
  for (;;) {
    // In a full ring the next free index is the oldest job's own, so that job is released before
    // its buffers are refilled.
    if (CoderFull(coder) && !ReleaseDecoded(coder)) whole = false;
    CodingJob& job = FreeJob(coder);
    const BlockStep step = NextDataBlock(source, cursor, frame, job.plain.get(), job.packed.get());
    if (step != BlockStep::kBlock) {
      // Blocks that run out anywhere but at `end` fail as well.
      if (step == BlockStep::kDamaged || cursor.position != end) whole = false;
      break;
    }
    if (!whole) break;  // a block did not decode: the rest is not wanted
    job.kind = frame.descriptor.empty() ? CodingKind::kPass : CodingKind::kDecode;
    if (job.descriptor != frame.descriptor) job.descriptor = frame.descriptor;
    job.n = frame.n;
    job.packedLength = frame.p;
    SubmitJob(coder);
  }
  // Drained after a failure too, so the next check starts with an empty ring.
  while (!CoderEmpty(coder))
    if (!ReleaseDecoded(coder)) whole = false;
  return whole;
}

}  // namespace

// The result points to `coder`, which must outlive it.
DataBlocksCheck BlocksCheckOnThreads(BlockCoder& coder) { return {DecodeBlocksOnThreads, &coder}; }

}  // namespace zelt
