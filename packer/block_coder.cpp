#include "packer/block_coder.h"

#include "codecs/limits.h"

namespace zelt {
namespace {

using JobState = BlockCoder::JobState;

void WorkerLoop(BlockCoder& coder) {
  std::unique_lock lock(coder.mutex);
  for (;;) {
    coder.queued.wait(lock, [&] { return coder.stopping || coder.taken < coder.submitted; });
    if (coder.taken == coder.submitted) return;  // stopping, and nothing left to look at
    const std::size_t index = coder.taken++ % coder.jobs.size();
    // Pass jobs are done when submitted, and the owner may have coded a job itself.
    if (coder.states[index] != JobState::kQueued) continue;
    coder.states[index] = JobState::kRunning;
    lock.unlock();
    RunCodingJob(coder.jobs[index]);
    lock.lock();
    coder.states[index] = JobState::kDone;
    coder.finished.notify_all();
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
  coder.states.assign(ring, JobState::kFree);
  coder.oldest = coder.inFlight = 0;
  coder.submitted = coder.taken = 0;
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

CodingJob& FreeJob(BlockCoder& coder) {
  return coder.jobs[(coder.oldest + coder.inFlight) % coder.jobs.size()];
}

void SubmitJob(BlockCoder& coder) {
  const std::size_t index = (coder.oldest + coder.inFlight) % coder.jobs.size();
  CodingJob& job = coder.jobs[index];
  ++coder.inFlight;
  if (coder.workers.empty() || job.kind == CodingKind::kPass) {
    RunCodingJob(job);
    std::lock_guard lock(coder.mutex);
    coder.states[index] = JobState::kDone;
    ++coder.submitted;  // workers pass over it
    return;
  }
  {
    std::lock_guard lock(coder.mutex);
    coder.states[index] = JobState::kQueued;
    ++coder.submitted;
  }
  coder.queued.notify_one();
}

CodingJob& OldestJob(BlockCoder& coder) {
  const std::size_t index = coder.oldest;
  CodingJob& job = coder.jobs[index];
  std::unique_lock lock(coder.mutex);
  if (coder.states[index] == JobState::kQueued) {
    // No worker has reached it yet: the owner would only wait, so it codes the job itself.
    coder.states[index] = JobState::kRunning;
    lock.unlock();
    RunCodingJob(job);
    lock.lock();
    coder.states[index] = JobState::kDone;
    return job;
  }
  coder.finished.wait(lock, [&] { return coder.states[index] == JobState::kDone; });
  return job;
}

void ReleaseOldestJob(BlockCoder& coder) {
  {
    std::lock_guard lock(coder.mutex);
    coder.states[coder.oldest] = JobState::kFree;
  }
  coder.oldest = (coder.oldest + 1) % coder.jobs.size();
  --coder.inFlight;
}

}  // namespace zelt
