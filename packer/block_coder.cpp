#include "packer/block_coder.h"

#include <algorithm>

#include "codecs/limits.h"
#include "codecs/lz.h"
#include "fs/file.h"
#include "fs/threads.h"

namespace zelt {
namespace {

using JobState = BlockCoder::JobState;

// A thread that runs out of work, or waits for a job, looks again a few times, a few
// microseconds in all, before it sleeps: a job often comes, or is done, that soon, and then the
// wake (a system call for the waker and the woken) is saved. It looks no longer than that: a
// thread that waits longer has nothing to do for a while, and looking costs a core its time.
// Between two looks the processor is told that this is a wait, without reading any clock.
constexpr unsigned kSpinLooks = 128;

inline void Relax() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  __builtin_ia32_pause();
#endif
}

template <typename Ready>
bool SpinUntil(Ready ready) {
  for (unsigned i = 0; i < kSpinLooks; ++i) {
    if (ready()) return true;
    Relax();
  }
  return ready();
}

std::uint64_t Backlog(const BlockCoder& coder) {
  const std::uint64_t submitted = coder.submitted.load();
  const std::uint64_t taken = coder.taken.load();
  return submitted > taken ? submitted - taken : 0;
}

// Taking the mutex orders the wake after a sleeper's last look at the queue, so that no wake is
// lost; it is let go before the wake, so that the woken thread does not at once block on it.
void Notify(BlockCoder& coder, std::condition_variable& waiting) {
  { std::lock_guard lock(coder.mutex); }
  waiting.notify_one();
}

// A sleeping worker is woken only when more jobs wait than there are workers: the owner codes the
// oldest job itself when no worker took it, and the awake workers take the others, so a short
// queue never holds anything up, while every wake costs the waker and the woken a system call.
void WakeOneIfPilingUp(BlockCoder& coder) {
  if (coder.sleepers.load() == 0 || Backlog(coder) < coder.wakeBacklog) return;
  Notify(coder, coder.queued);
}

void Finish(BlockCoder& coder, std::size_t index) {
  coder.states[index].store(JobState::kDone);
  if (coder.ownerWaiting.load()) Notify(coder, coder.finished);
}

// Claims the next job to look at; false when every submitted job has been looked at.
bool Claim(BlockCoder& coder, std::uint64_t& job) {
  job = coder.taken.load();
  while (job < coder.submitted.load())
    if (coder.taken.compare_exchange_weak(job, job + 1)) return true;
  return false;
}

void WorkerLoop(BlockCoder& coder) {
  LzEncoderMemory memory;
  for (;;) {
    std::uint64_t job;
    if (Claim(coder, job)) {
      const std::size_t index = job % coder.jobs.size();
      // A job with nothing to read or code is done when submitted, and the owner may have
      // claimed a job itself.
      JobState expected = JobState::kQueued;
      if (!coder.states[index].compare_exchange_strong(expected, JobState::kRunning)) continue;
      WakeOneIfPilingUp(coder);
      RunCodingJob(coder.jobs[index], memory);
      Finish(coder, index);
      continue;
    }
    if (SpinUntil([&] { return coder.taken.load() < coder.submitted.load(); })) continue;
    std::unique_lock lock(coder.mutex);
    if (coder.stopping) return;
    coder.sleepers.fetch_add(1);
    // Checked after counting as a sleeper: a job submitted before that is seen here, one
    // submitted after it finds a sleeper to wake.
    if (coder.taken.load() >= coder.submitted.load()) coder.queued.wait(lock);
    coder.sleepers.fetch_sub(1);
  }
}

}  // namespace

void RunCodingJob(CodingJob& job, LzEncoderMemory& memory) {
  if (job.readHandle != -1) {
    job.got = ReadClaimed(job.readHandle, job.plain.get(), job.n, job.readFrom);
    std::fill(job.plain.get() + job.got, job.plain.get() + job.n, std::uint8_t{0});
  }
  switch (job.kind) {
    case CodingKind::kPass:
      break;
    case CodingKind::kEncode:
      job.packedLength = EncodeBlock(job.descriptor, job.plain.get(), job.packed.get(), job.n, memory);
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
    job.plain = std::make_unique_for_overwrite<std::uint8_t[]>(kMaxCodecBlock + kEncoderSlack);
    job.packed = std::make_unique_for_overwrite<std::uint8_t[]>(kMaxCodecBlock + kEncoderSlack);
  }
  coder.states = std::make_unique<std::atomic<JobState>[]>(ring);
  for (std::size_t i = 0; i < ring; ++i) coder.states[i].store(JobState::kFree);
  coder.oldest = coder.inFlight = 0;
  coder.submitted.store(0);
  coder.taken.store(0);
  coder.sleepers.store(0);
  coder.ownerWaiting.store(false);
  coder.stopping = false;
  coder.wakeBacklog = threads;
  if (threads == 1) return;
  // The owner is the last of the threads: it codes too while it waits.
  for (unsigned i = 1; i < threads; ++i) coder.workers.emplace_back(WorkerLoop, std::ref(coder));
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

CodingJob& FreeJob(BlockCoder& coder, std::size_t ahead) {
  return coder.jobs[(coder.oldest + coder.inFlight + ahead) % coder.jobs.size()];
}

void SubmitJob(BlockCoder& coder) {
  const std::size_t index = (coder.oldest + coder.inFlight) % coder.jobs.size();
  CodingJob& job = coder.jobs[index];
  ++coder.inFlight;
  const bool now =
      coder.workers.empty() || (job.kind == CodingKind::kPass && job.readHandle == -1);
  if (now) RunCodingJob(job, coder.ownerMemory);
  coder.states[index].store(now ? JobState::kDone : JobState::kQueued);
  coder.submitted.fetch_add(1);  // workers pass over a job that is done
  if (!now) WakeOneIfPilingUp(coder);
}

CodingJob& OldestJob(BlockCoder& coder) {
  const std::size_t index = coder.oldest;
  CodingJob& job = coder.jobs[index];
  std::atomic<JobState>& state = coder.states[index];
  JobState expected = JobState::kQueued;
  if (state.compare_exchange_strong(expected, JobState::kRunning)) {
    // No worker has reached it yet: the owner would only wait, so it codes the job itself.
    RunCodingJob(job, coder.ownerMemory);
    state.store(JobState::kDone);
    return job;
  }
  const auto done = [&] { return state.load() == JobState::kDone; };
  // While a worker codes it, the owner codes the jobs behind it that no worker has taken yet.
  for (std::uint64_t other; !done() && Claim(coder, other);) {
    const std::size_t at = other % coder.jobs.size();
    JobState queued = JobState::kQueued;
    if (!coder.states[at].compare_exchange_strong(queued, JobState::kRunning)) continue;
    RunCodingJob(coder.jobs[at], coder.ownerMemory);
    coder.states[at].store(JobState::kDone);
  }
  if (SpinUntil(done)) return job;
  std::unique_lock lock(coder.mutex);
  coder.ownerWaiting.store(true);
  coder.finished.wait(lock, done);
  coder.ownerWaiting.store(false);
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
  coder.jobs[coder.oldest].readHandle = -1;  // a free job reads nothing until told to
  coder.states[coder.oldest].store(JobState::kFree);
  coder.oldest = (coder.oldest + 1) % coder.jobs.size();
  --coder.inFlight;
}

}  // namespace zelt
