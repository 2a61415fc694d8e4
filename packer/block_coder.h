// Blocks coded on a pool of threads and handed back in the order they were given.
//
// One owner thread fills jobs, submits them and takes them back oldest first; the workers only
// read a job's block and run the codec on its buffers. While the owner waits for the oldest job
// it codes the jobs that no worker has taken yet, so it counts as one of the threads. The jobs
// are a fixed ring allocated once, so the memory in flight is bounded by the ring whatever the
// amount of data: the owner that finds the ring full takes the oldest job back before it gives a
// new one. Nothing else is shared: a job's buffers belong to the owner from the moment the job is
// taken back until it is submitted again.
//
// With one thread there are no workers: a job is coded inside SubmitJob, and the ring holds one
// job, which is the plain sequential path. It makes no thread, lock or condition variable and
// touches no atomic variable, so that a host without threads runs it as it is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codecs/limits.h"
#include "codecs/lz.h"
#include "codecs/method.h"
#include "packer/far_packed.h"

namespace zelt {

enum class CodingKind {
  kPass,    // no coding: the job only carries bytes through the ring in order
  kEncode,  // plain[0..n) -> packed[0..packedLength)
  kDecode,  // packed[0..packedLength) -> plain[0..n), result in `decoded`
};

struct CodingJob {
  CodingKind kind = CodingKind::kPass;
  std::string descriptor;  // the full method descriptor (never the one-byte repeat form)
  std::uint16_t n = 0;     // unpacked length
  std::uint16_t packedLength = 0;
  DecodeResult decoded = DecodeResult::kOk;
  std::int64_t position = 0;  // the owner's note: where the block ends in its archive
  // A job may first read its n plain bytes from a file (ClaimRead, fs/file.h): from `readFrom`
  // of the file whose handle is `readHandle`, when that is not -1, which the owner keeps open
  // until the job is taken back. `got` tells how many came; the rest of the n bytes are zeros.
  std::intptr_t readHandle = -1;
  std::int64_t readFrom = 0;
  std::size_t got = 0;
  // Each holds a whole block plus the encoders' slack. They are not cleared: every byte of them
  // that is read was written first.
  std::unique_ptr<std::uint8_t[]> plain;
  std::unique_ptr<std::uint8_t[]> packed;
  // With room for one block buffer only (kOneBlockBuffer), `packed` is not made: the jobs only
  // pass or encode, and an encoded block's packed bytes are kept here.
  std::unique_ptr<FarPacked> farPacked;
};

// Reads what a job asks for, then runs its codec, on the calling thread, whose encoder memory
// `memory` is.
void RunCodingJob(CodingJob& job, LzEncoderMemory& memory);

// The workers and what they share with the owner; made only when there are workers.
struct CoderThreads;

struct BlockCoder {
  std::vector<CodingJob> jobs;            // the ring
  std::size_t oldest = 0;                 // ring index of the oldest job in flight
  std::size_t inFlight = 0;               // jobs submitted and not yet released
  LzEncoderMemory ownerMemory;            // for the jobs the owner codes; each worker has its own
  std::unique_ptr<CoderThreads> threads;  // null with one thread

  BlockCoder();
  BlockCoder(const BlockCoder&) = delete;
  BlockCoder& operator=(const BlockCoder&) = delete;
  ~BlockCoder();  // stops and joins the workers
};

// Jobs in the ring for each thread: enough that every worker finds work while the owner writes,
// and while the oldest job, on which the owner waits, is a slow one.
inline constexpr std::size_t kJobsPerThread = 16;

// What a job's plain buffer holds: a whole block and the encoders' slack.
inline constexpr std::size_t kJobBlockBytes = kMaxCodecBlock + kEncoderSlack;

// Starts threads - 1 workers beside the owner and a ring of kJobsPerThread jobs for each thread
// (with one thread, a ring of one job). `firstPlain`, when given (kJobBlockBytes bytes), becomes
// the first job's plain buffer.
void StartBlockCoder(BlockCoder& coder, unsigned threads,
                     std::unique_ptr<std::uint8_t[]> firstPlain = nullptr);
void StopBlockCoder(BlockCoder& coder);
// Whether StartBlockCoder was called since the pool was made.
inline bool CoderStarted(const BlockCoder& coder) { return !coder.jobs.empty(); }

inline bool CoderFull(const BlockCoder& coder) { return coder.inFlight == coder.jobs.size(); }
inline bool CoderEmpty(const BlockCoder& coder) { return coder.inFlight == 0; }

// Whether the pool has workers beside the owner (more than one thread).
inline bool HasWorkers(const BlockCoder& coder) { return coder.threads != nullptr; }

inline std::size_t FreeJobCount(const BlockCoder& coder) {
  return coder.jobs.size() - coder.inFlight;
}

// The job to fill next, or the one after `ahead` more are submitted; ahead < FreeJobCount.
CodingJob& FreeJob(BlockCoder& coder, std::size_t ahead = 0);
// Hands the filled job to the workers (or codes it now, without workers).
void SubmitJob(BlockCoder& coder);
// The oldest job in flight, once it is coded; the ring must not be empty.
CodingJob& OldestJob(BlockCoder& coder);
// Gives the oldest job's place back to the ring.
void ReleaseOldestJob(BlockCoder& coder);
// Gives the oldest job's place back without its result: a job no worker has begun is not coded.
void DiscardOldestJob(BlockCoder& coder);

}  // namespace zelt
