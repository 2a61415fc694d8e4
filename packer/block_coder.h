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
// job, which is the plain sequential path.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "codecs/lz.h"
#include "codecs/method.h"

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
};

// Reads what a job asks for, then runs its codec, on the calling thread, whose encoder memory
// `memory` is.
void RunCodingJob(CodingJob& job, LzEncoderMemory& memory);

struct BlockCoder {
  enum class JobState : std::uint8_t { kFree, kQueued, kRunning, kDone };

  std::vector<CodingJob> jobs;                         // the ring
  std::unique_ptr<std::atomic<JobState>[]> states;     // one per job of the ring
  std::size_t oldest = 0;            // owner only: ring index of the oldest job in flight
  std::size_t inFlight = 0;          // owner only: jobs submitted and not yet released
  // Jobs ever submitted, and ever claimed for a look by a worker: job k lives at k % ring.
  std::atomic<std::uint64_t> submitted{0};
  std::atomic<std::uint64_t> taken{0};
  std::atomic<unsigned> sleepers{0};   // workers waiting on `queued` (changed under `mutex`)
  std::atomic<bool> ownerWaiting{false};  // the owner waits on `finished` (set under `mutex`)
  std::uint64_t wakeBacklog = 1;       // jobs waiting before a sleeping worker is woken
  bool stopping = false;               // guarded by `mutex`
  std::mutex mutex;
  std::condition_variable queued;    // a job waits for a worker, or the pool stops
  std::condition_variable finished;  // the owner's job is done
  std::vector<std::thread> workers;
  LzEncoderMemory ownerMemory;  // for the jobs the owner codes; each worker has its own

  BlockCoder() = default;
  BlockCoder(const BlockCoder&) = delete;
  BlockCoder& operator=(const BlockCoder&) = delete;
  ~BlockCoder();  // stops and joins the workers
};

// Jobs in the ring for each thread: enough that every worker finds work while the owner writes,
// and while the oldest job, on which the owner waits, is a slow one.
inline constexpr std::size_t kJobsPerThread = 16;

// Starts threads - 1 workers beside the owner and a ring of kJobsPerThread jobs for each thread.
void StartBlockCoder(BlockCoder& coder, unsigned threads);
void StopBlockCoder(BlockCoder& coder);

inline bool CoderFull(const BlockCoder& coder) { return coder.inFlight == coder.jobs.size(); }
inline bool CoderEmpty(const BlockCoder& coder) { return coder.inFlight == 0; }

// The run's one pool, started on first use with the threads the host allows.
BlockCoder& RunCoder();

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
