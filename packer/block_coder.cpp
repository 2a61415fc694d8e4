#include "packer/block_coder.h"

#include <chrono>

#include "codecs/limits.h"
#include "fs/threads.h"

namespace zelt {
namespace {

using JobState = BlockCoder::JobState;

// A block takes some tens of microseconds to code. A thread that runs out of work, or waits for
// one, first looks again for about as long before it sleeps: waking a sleeping thread costs more
// than the block.
constexpr auto kSpinTime = std::chrono::microseconds(50);

// Jobs waiting for a worker before the owner wakes one.
constexpr std::uint64_t kWakeBacklog = 4;

template <typename Ready>
bool SpinUntil(Ready ready) {
  const auto until = std::chrono::steady_clock::now() + kSpinTime;
  for (unsigned i = 1;; ++i) {
    if (ready()) return true;
    if (i % 64 == 0 && std::chrono::steady_clock::now() >= until) return false;
  }
}

void Finish(BlockCoder& coder, std::size_t index) {
  coder.states[index].store(JobState::kDone, std::memory_order_release);
}

void WorkerLoop(BlockCoder& coder) {
  std::unique_lock lock(coder.mutex);
  for (;;) {
    if (coder.taken < coder.submitted.load(std::memory_order_relaxed)) {
      const std::size_t index = coder.taken++ % coder.jobs.size();
      // Pass jobs are done when submitted, and the owner may have claimed a job itself.
      JobState expected = JobState::kQueued;
      if (!coder.states[index].compare_exchange_strong(expected, JobState::kRunning)) continue;
      // More jobs wait than there are workers looking for them: this worker, not the owner,
      // pays for waking another.
      const bool wake = coder.sleepers > 0 &&
                        coder.submitted.load(std::memory_order_relaxed) - coder.taken >
                            coder.spinners.load(std::memory_order_relaxed);
      lock.unlock();
      if (wake) coder.queued.notify_one();
      RunCodingJob(coder.jobs[index]);
      Finish(coder, index);
      lock.lock();
      if (coder.ownerWaiting) coder.finished.notify_one();
      continue;
    }
    if (coder.stopping) return;
    const std::uint64_t seen = coder.taken;
    lock.unlock();
    coder.spinners.fetch_add(1);
    SpinUntil([&] { return coder.submitted.load(std::memory_order_relaxed) != seen; });
    coder.spinners.fetch_sub(1);
    lock.lock();
    if (coder.taken < coder.submitted.load(std::memory_order_relaxed) || coder.stopping) continue;
    ++coder.sleepers;
    coder.queued.wait(lock);
    --coder.sleepers;
  }
}

}  // namespace

void RunCodingJob(CodingJob& job) {
  switch (job.kind) {
    case CodingKind::kPass:
      break;
    case CodingKind::kEncode:
      job.packedLength = EncodeBlock(job.descriptor, job.plain.get(), job.packed.get(), job.n);
      break;
    case CodingKind::kDecode:
      job.decoded =
          DecodeBlock(job.descriptor, job.packed.get(), job.packedLength, job.plain.get(), job.n);
      break;
  }
}

void StartBlockCoder(BlockCoder& coder, unsigned threads) {
  StopBlockCoder(coder);
  if (threads < 1) threads = 1;
  const std::size_t ring = threads == 1 ? 1 : kJobsPerThread * threads;
  coder.jobs.clear();
  coder.jobs.resize(ring);
  for (CodingJob& job : coder.jobs) {
    job.plain = std::make_unique<std::uint8_t[]>(kMaxCodecBlock + kEncoderSlack);
    job.packed = std::make_unique<std::uint8_t[]>(kMaxCodecBlock + kEncoderSlack);
  }
  coder.states = std::make_unique<std::atomic<JobState>[]>(ring);
  for (std::size_t i = 0; i < ring; ++i) coder.states[i].store(JobState::kFree);
  coder.oldest = coder.inFlight = 0;
  coder.submitted.store(0);
  coder.taken = 0;
  coder.sleepers = 0;
  coder.ownerWaiting = false;
  coder.stopping = false;
  if (threads == 1) return;
  for (unsigned i = 0; i < threads; ++i) coder.workers.emplace_back(WorkerLoop, std::ref(coder));
}

void StopBlockCoder(BlockCoder& coder) {
  {
    std::lock_guard lock(coder.mutex);
    coder.stopping = true;
  }
  coder.queued.notify_all();
  for (std::thread& worker : coder.workers) worker.join();
  coder.workers.clear();
}

BlockCoder::~BlockCoder() { StopBlockCoder(*this); }

BlockCoder& RunCoder() {
  static BlockCoder coder;
  if (coder.jobs.empty()) StartBlockCoder(coder, ThreadsToUse());
  return coder;
}

CodingJob& FreeJob(BlockCoder& coder) {
  return coder.jobs[(coder.oldest + coder.inFlight) % coder.jobs.size()];
}

void SubmitJob(BlockCoder& coder) {
  const std::size_t index = (coder.oldest + coder.inFlight) % coder.jobs.size();
  CodingJob& job = coder.jobs[index];
  ++coder.inFlight;
  const bool now = coder.workers.empty() || job.kind == CodingKind::kPass;
  if (now) RunCodingJob(job);
  coder.states[index].store(now ? JobState::kDone : JobState::kQueued, std::memory_order_release);
  bool wake = false;
  {
    std::lock_guard lock(coder.mutex);
    coder.submitted.fetch_add(1, std::memory_order_relaxed);  // workers pass over a done job
    // The owner codes the oldest job itself when no worker took it, so a sleeping worker is
    // worth waking only for a backlog, and only by the owner when all sleep: awake workers
    // wake the others as jobs pile up.
    wake = !now && coder.sleepers == coder.workers.size() &&
           coder.submitted.load(std::memory_order_relaxed) - coder.taken >= kWakeBacklog;
  }
  if (wake) coder.queued.notify_one();
}

CodingJob& OldestJob(BlockCoder& coder) {
  const std::size_t index = coder.oldest;
  CodingJob& job = coder.jobs[index];
  std::atomic<JobState>& state = coder.states[index];
  JobState expected = JobState::kQueued;
  if (state.compare_exchange_strong(expected, JobState::kRunning)) {
    // No worker has reached it yet: the owner would only wait, so it codes the job itself.
    RunCodingJob(job);
    Finish(coder, index);
    return job;
  }
  const auto done = [&] { return state.load(std::memory_order_acquire) == JobState::kDone; };
  if (SpinUntil(done)) return job;
  std::unique_lock lock(coder.mutex);
  coder.ownerWaiting = true;
  coder.finished.wait(lock, done);
  coder.ownerWaiting = false;
  return job;
}

void DiscardOldestJob(BlockCoder& coder) {
  const std::size_t index = coder.oldest;
  std::atomic<JobState>& state = coder.states[index];
  JobState expected = JobState::kQueued;
  if (!state.compare_exchange_strong(expected, JobState::kDone)) OldestJob(coder);
  ReleaseOldestJob(coder);
}

void ReleaseOldestJob(BlockCoder& coder) {
  coder.states[coder.oldest].store(JobState::kFree, std::memory_order_relaxed);
  coder.oldest = (coder.oldest + 1) % coder.jobs.size();
  --coder.inFlight;
}

}  // namespace zelt
