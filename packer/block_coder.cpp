#include "packer/block_coder.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "codecs/limits.h"
#include "codecs/lz.h"
#include "fs/file.h"
#include "fs/platform.h"

namespace zelt {

enum class JobState : std::uint8_t { kFree, kQueued, kRunning, kDone };

struct CoderThreads {
  std::unique_ptr<std::atomic<JobState>[]> states;  // one per job of the ring
  // Jobs ever submitted, and ever claimed for a look by a worker: job k lives at k % ring.
  std::atomic<std::uint64_t> submitted{0};
  std::atomic<std::uint64_t> taken{0};
  std::atomic<unsigned> sleepers{0};      // workers waiting on `queued` (changed under `mutex`)
  std::atomic<bool> ownerWaiting{false};  // the owner waits on `finished` (set under `mutex`)
  std::uint64_t wakeBacklog = 1;          // jobs waiting before a sleeping worker is woken
  bool stopping = false;                  // guarded by `mutex`
  std::mutex mutex;
  std::condition_variable queued;    // a job waits for a worker, or the pool stops
  std::condition_variable finished;  // the owner's job is done
  std::vector<std::thread> workers;
};

namespace {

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

std::uint64_t Backlog(const CoderThreads& threads) {
  const std::uint64_t submitted = threads.submitted.load();
  const std::uint64_t taken = threads.taken.load();
  return submitted > taken ? submitted - taken : 0;
}

// Taking the mutex orders the wake after a sleeper's last look at the queue, so that no wake is
// lost; it is let go before the wake, so that the woken thread does not at once block on it.
void Notify(CoderThreads& threads, std::condition_variable& waiting) {
  { std::lock_guard lock(threads.mutex); }
  waiting.notify_one();
}

// A sleeping worker is woken only when more jobs wait than there are workers: the owner codes the
// oldest job itself when no worker took it, and the awake workers take the others, so a short
// queue never holds anything up, while every wake costs the waker and the woken a system call.
void WakeOneIfPilingUp(CoderThreads& threads) {
  if (threads.sleepers.load() == 0 || Backlog(threads) < threads.wakeBacklog) return;
  Notify(threads, threads.queued);
}

void Finish(CoderThreads& threads, std::size_t index) {
  threads.states[index].store(JobState::kDone);
  if (threads.ownerWaiting.load()) Notify(threads, threads.finished);
}

// Claims the next job to look at; false when every submitted job has been looked at.
bool Claim(CoderThreads& threads, std::uint64_t& job) {
  job = threads.taken.load();
  while (job < threads.submitted.load())
    if (threads.taken.compare_exchange_weak(job, job + 1)) return true;
  return false;
}

void WorkerLoop(BlockCoder& coder) {
  CoderThreads& threads = *coder.threads;
  LzEncoderMemory memory;
  for (;;) {
    std::uint64_t job;
    if (Claim(threads, job)) {
      const std::size_t index = job % coder.jobs.size();
      // A job with nothing to read or code is done when submitted, and the owner may have
      // claimed a job itself.
      JobState expected = JobState::kQueued;
      if (!threads.states[index].compare_exchange_strong(expected, JobState::kRunning)) continue;
      WakeOneIfPilingUp(threads);
      RunCodingJob(coder.jobs[index], memory);
      Finish(threads, index);
      continue;
    }
    if (SpinUntil([&] { return threads.taken.load() < threads.submitted.load(); })) continue;
    std::unique_lock lock(threads.mutex);
    if (threads.stopping) return;
    threads.sleepers.fetch_add(1);
    // Checked after counting as a sleeper: a job submitted before that is seen here, one
    // submitted after it finds a sleeper to wake.
    if (threads.taken.load() >= threads.submitted.load()) threads.queued.wait(lock);
    threads.sleepers.fetch_sub(1);
  }
}

// The owner codes a queued job that no worker has taken: true when it did.
bool CodeIfQueued(BlockCoder& coder, std::size_t index) {
  std::atomic<JobState>& state = coder.threads->states[index];
  JobState expected = JobState::kQueued;
  if (!state.compare_exchange_strong(expected, JobState::kRunning)) return false;
  RunCodingJob(coder.jobs[index], coder.ownerMemory);
  state.store(JobState::kDone);
  return true;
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
      job.packedLength =
          job.farPacked
              ? EncodeToFar(*job.farPacked, job.descriptor, job.plain.get(), job.n, memory)
              : EncodeBlock(job.descriptor, job.plain.get(), job.packed.get(), job.n, memory);
      break;
    case CodingKind::kDecode:
      job.decoded =
          DecodeBlock(job.descriptor, job.packed.get(), job.packedLength, job.plain.get(), job.n);
      break;
  }
}

void StartBlockCoder(BlockCoder& coder, unsigned threads,
                     std::unique_ptr<std::uint8_t[]> firstPlain) {
  StopBlockCoder(coder);
  if (threads < 1) threads = 1;
  const std::size_t ring = threads == 1 ? 1 : kJobsPerThread * threads;
  coder.jobs.clear();
  coder.jobs.resize(ring);
  for (CodingJob& job : coder.jobs) {
    job.plain = firstPlain ? std::move(firstPlain)
                           : std::make_unique_for_overwrite<std::uint8_t[]>(kJobBlockBytes);
    if (kOneBlockBuffer) {
      job.farPacked = std::make_unique<FarPacked>();
    } else {
      job.packed = std::make_unique_for_overwrite<std::uint8_t[]>(kJobBlockBytes);
    }
  }
  coder.oldest = coder.inFlight = 0;
  if (threads == 1) return;
  coder.threads = std::make_unique<CoderThreads>();
  CoderThreads& shared = *coder.threads;
  shared.states = std::make_unique<std::atomic<JobState>[]>(ring);
  for (std::size_t i = 0; i < ring; ++i) shared.states[i].store(JobState::kFree);
  shared.wakeBacklog = threads;
  // The owner is the last of the threads: it codes too while it waits.
  for (unsigned i = 1; i < threads; ++i) shared.workers.emplace_back(WorkerLoop, std::ref(coder));
}

void StopBlockCoder(BlockCoder& coder) {
  if (!coder.threads) return;
  CoderThreads& shared = *coder.threads;
  {
    std::lock_guard lock(shared.mutex);
    shared.stopping = true;
  }
  shared.queued.notify_all();
  for (std::thread& worker : shared.workers) worker.join();
  coder.threads.reset();
}

BlockCoder::BlockCoder() = default;

BlockCoder::~BlockCoder() { StopBlockCoder(*this); }

CodingJob& FreeJob(BlockCoder& coder, std::size_t ahead) {
  return coder.jobs[(coder.oldest + coder.inFlight + ahead) % coder.jobs.size()];
}

void SubmitJob(BlockCoder& coder) {
  const std::size_t index = (coder.oldest + coder.inFlight) % coder.jobs.size();
  CodingJob& job = coder.jobs[index];
  ++coder.inFlight;
  if (!coder.threads) {
    RunCodingJob(job, coder.ownerMemory);
    return;
  }
  CoderThreads& shared = *coder.threads;
  const bool now = job.kind == CodingKind::kPass && job.readHandle == -1;
  if (now) RunCodingJob(job, coder.ownerMemory);
  shared.states[index].store(now ? JobState::kDone : JobState::kQueued);
  shared.submitted.fetch_add(1);  // workers pass over a job that is done
  if (!now) WakeOneIfPilingUp(shared);
}

CodingJob& OldestJob(BlockCoder& coder) {
  const std::size_t index = coder.oldest;
  CodingJob& job = coder.jobs[index];
  if (!coder.threads) return job;  // coded when it was submitted
  CoderThreads& shared = *coder.threads;
  // No worker has reached it yet: the owner would only wait, so it codes the job itself.
  if (CodeIfQueued(coder, index)) return job;
  std::atomic<JobState>& state = shared.states[index];
  const auto done = [&] { return state.load() == JobState::kDone; };
  // While a worker codes it, the owner codes the jobs behind it that no worker has taken yet.
  for (std::uint64_t other; !done() && Claim(shared, other);)
    CodeIfQueued(coder, other % coder.jobs.size());
  if (SpinUntil(done)) return job;
  std::unique_lock lock(shared.mutex);
  shared.ownerWaiting.store(true);
  shared.finished.wait(lock, done);
  shared.ownerWaiting.store(false);
  return job;
}

void DiscardOldestJob(BlockCoder& coder) {
  if (coder.threads) {
    std::atomic<JobState>& state = coder.threads->states[coder.oldest];
    JobState expected = JobState::kQueued;
    if (!state.compare_exchange_strong(expected, JobState::kDone)) OldestJob(coder);
  }
  ReleaseOldestJob(coder);
}

void ReleaseOldestJob(BlockCoder& coder) {
  coder.jobs[coder.oldest].readHandle = -1;  // a free job reads nothing until told to
  if (coder.threads) coder.threads->states[coder.oldest].store(JobState::kFree);
  coder.oldest = (coder.oldest + 1) % coder.jobs.size();
  --coder.inFlight;
}

}  // namespace zelt
