#include "packer/payload_ahead.h"

#include "archive/layout.h"
#include "fs/platform.h"
#include "packer/block_coder.h"

namespace zelt {
namespace {

// Entries read ahead at most, for archives of many entries whose blocks fail at once.
constexpr std::size_t kMaxAheadEntries = 1024;

// Moves the walk ahead to the next entry with DataBlocks to restore; false at the end.
bool FindNextEntry(PayloadsAhead& ahead) {
  Entry entry;
  while (NextEntry(ahead.reader, entry)) {
    if (entry.typeDamaged || entry.type != kTypeArchive || entry.name.back() == '\\' ||
        !ahead.wanted(entry))
      continue;
    const FileEntryFields fields = ReadFileEntryFields(ahead.reader, entry);
    if (fields.damaged || fields.size == kNoSize || fields.size == 0 ||
        fields.comp != kCompBlocks || fields.blockSize == 0)
      continue;
    ahead.entries.push_back({fields.payloadOffset});
    ahead.cursor = BeginDataBlocks(entry, fields);
    return true;
  }
  ahead.walkEnded = true;
  return false;
}

// Puts blocks into the ring until it is full or the walk is over.
void Fill(PayloadsAhead& ahead) {
  BlockCoder& coder = ahead.coder;
  while (!CoderFull(coder)) {
    if (ahead.entries.empty() || ahead.entries.back().complete) {
      if (ahead.walkEnded || ahead.entries.size() >= kMaxAheadEntries || !FindNextEntry(ahead))
        return;
    }
    AheadEntry& last = ahead.entries.back();
    CodingJob& job = FreeJob(coder);
    const BlockStep step =
        NextDataBlock(*ahead.source, ahead.cursor, ahead.frame, job.plain.get(), job.packed.get());
    if (step != BlockStep::kBlock) {
      last.complete = true;
      last.damaged = step == BlockStep::kDamaged;
      continue;
    }
    job.kind = ahead.frame.descriptor.empty() ? CodingKind::kPass : CodingKind::kDecode;
    if (job.descriptor != ahead.frame.descriptor) job.descriptor = ahead.frame.descriptor;
    job.n = ahead.frame.n;
    job.packedLength = ahead.frame.p;
    job.position = ahead.cursor.position;
    SubmitJob(coder);
    ++last.blocks;
    if (ahead.cursor.remaining == 0) last.complete = true;
  }
}

void DropFront(PayloadsAhead& ahead) {
  for (std::size_t i = 0; i < ahead.entries.front().blocks; ++i) DiscardOldestJob(ahead.coder);
  ahead.entries.pop_front();
}

}  // namespace

void StartPayloadsAhead(PayloadsAhead& ahead, const File& archive, const EntryReader& reader,
                        EntryWanted wanted) {
  ahead.active = false;
  if (!HasWorkers(ahead.coder)) return;  // one thread: the plain sequential path
  BindFile(ahead.file, archive.name);
  OpenExisting(ahead.file, Access::kRead);
  if (IoResult() != 0) return;
  ahead.source = std::make_unique<FileSource>(ahead.file);
  ahead.reader = reader;
  ahead.reader.source = ahead.source.get();
  ahead.walkEnded = false;
  ahead.wanted = wanted;
  ahead.entries.clear();
  ahead.active = true;
}

void StopPayloadsAhead(PayloadsAhead& ahead) {
  if (!ahead.active) return;
  while (!ahead.entries.empty()) DropFront(ahead);
  CloseFile(ahead.file);
  IoResult();
  ahead.active = false;
}

PayloadResult ReadPayloadAhead(void* context, EntryReader& reader, const Entry& entry,
                               const FileEntryFields& fields, ByteSink& output, std::uint8_t* plain,
                               std::uint8_t* packed, PayloadProgress progress) {
  PayloadsAhead& ahead = *static_cast<PayloadsAhead*>(context);
  if (!ahead.active || fields.comp != kCompBlocks || fields.size == 0)
    return ReadFilePayload(reader, entry, fields, output, plain, packed, progress);
  // Entries read ahead that the extraction passed over are dropped.
  while (!ahead.entries.empty() && ahead.entries.front().payloadOffset < fields.payloadOffset)
    DropFront(ahead);
  // The walk ahead is behind: it goes on from this entry.
  if (ahead.entries.empty() && !ahead.walkEnded && ahead.reader.next < entry.start)
    ahead.reader.next = entry.start;
  Fill(ahead);
  if (ahead.entries.empty() || ahead.entries.front().payloadOffset != fields.payloadOffset)
    return ReadFilePayload(reader, entry, fields, output, plain, packed, progress);

  BlockCoder& coder = ahead.coder;
  for (;;) {
    AheadEntry& current = ahead.entries.front();
    if (current.blocks == 0) {
      if (current.complete) {
        const bool damaged = current.damaged;
        ahead.entries.pop_front();
        return damaged ? PayloadResult::kDamaged : PayloadResult::kComplete;
      }
      Fill(ahead);  // the entry is still being read: the ring has room for its next blocks
      continue;
    }
    const CodingJob& job = OldestJob(coder);
    PayloadResult failure = PayloadResult::kComplete;
    if (job.kind == CodingKind::kDecode && job.decoded != DecodeResult::kOk) {
      failure = PayloadResult::kDamaged;
    } else if (!output.Write(job.plain.get(), job.n)) {
      failure = PayloadResult::kOutputFailed;
    } else if (progress != nullptr) {
      progress(job.n, job.position);
    }
    ReleaseOldestJob(coder);
    --current.blocks;
    if (failure != PayloadResult::kComplete) {
      // The rest of this entry is not wanted; the walk ahead goes on after it.
      DropFront(ahead);
      return failure;
    }
    Fill(ahead);
  }
}

}  // namespace zelt
