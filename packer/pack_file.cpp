#include "packer/pack_file.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>

#include "archive/entry_writer.h"
#include "archive/layout.h"
#include "codecs/method.h"
#include "console/output.h"
#include "console/progress.h"
#include "console/status_area.h"
#include "fs/codepage.h"
#include "fs/long_names.h"
#include "fs/path_parts.h"
#include "fs/platform.h"
#include "packer/archive_files.h"
#include "packer/block_coder.h"
#include "packer/fail.h"
#include "select/command_settings.h"
#include "select/file_queue.h"

namespace zelt {
namespace {

bool IsDirectoryName(const std::string& name) { return !name.empty() && name.back() == '\\'; }

// From this size on, the blocks of a file are read by the threads that code them: for large files
// the reading is a good part of the work of this thread, on which every block waits. Smaller
// files are read here with one call each, and only a few large files can be open at once.
constexpr std::uint32_t kPoolReadSize = std::uint32_t{1} << 20;

// Files read ahead at most: the bound for trees of empty files and directories, which take no
// place in the ring. A data segment of 64 KiB has no room for many of their names; with one
// thread the reading ahead gains nothing there.
constexpr std::size_t kMaxPendingFiles = kOneBlockBuffer ? 4 : 1024;

// The reader's end of a file: whether it changed while it was read, then closed.
void EndReading(PendingFile& file) {
  file.changed =
      file.delivered != std::int64_t{file.size} || !(GetFileStamp(*file.data) == file.opened);
  CloseFile(*file.data);
  IoResult();
  file.data.reset();
}

void OpenPending(PackPipeline& pipe, const QueueNode& node, PackMode mode) {
  PendingFile& file = pipe.pending.emplace_back();
  file.node = node;
  file.mode = mode;
  file.directory = IsDirectoryName(node.name);
  file.stored = StoredName(node.name);
  if (file.directory) return;
  file.data = std::make_unique<File>();
  AssignExisting(*file.data, node.name);
  OpenExisting(*file.data, Access::kRead);
  if (IoResult() != 0) {
    file.outcome = PendingOutcome::kCannotOpen;
    file.data.reset();
    return;
  }
  // The file may have changed since it was found; store what it holds now.
  file.opened = GetFileStamp(*file.data);
  const std::int64_t size = file.opened.size;
  if (size >= kMaxArchiveSize) {
    file.outcome = PendingOutcome::kTooBig;
    file.data.reset();
    return;
  }
  file.size = file.unread = file.unwritten = static_cast<std::uint32_t>(size);
  file.coded = !settings.method.empty() && size != 0;
  file.readByPool = file.size >= kPoolReadSize && HasWorkers(pipe.coder);
  if (size == 0) EndReading(file);
}

// Blocks of one file read with one call, each straight into its job.
constexpr std::size_t kBlocksPerRead = 8;

std::uint32_t BlockLimit(const PendingFile& file) {
  return file.coded ? settings.blockSize : kMaxCodecBlock;
}

// Whether the ring has room for the next read of the file: for all its blocks still to read, up
// to kBlocksPerRead, or at least a quarter of the ring. Waiting for that room, instead of reading
// a block into each place as it comes free, keeps the reads large.
bool RoomToRead(const BlockCoder& coder, const PendingFile& file) {
  const std::uint32_t limit = BlockLimit(file);
  const std::size_t blocksLeft = (std::size_t{file.unread} + limit - 1) / limit;
  const std::size_t quarter = std::max<std::size_t>(1, coder.jobs.size() / 4);
  return FreeJobCount(coder) >= std::min({blocksLeft, kBlocksPerRead, quarter});
}

// Submits the next job, which holds (or will read) the file's next n bytes.
void SubmitBlock(BlockCoder& coder, PendingFile& file, CodingJob& job, std::uint32_t n) {
  job.kind = file.coded ? CodingKind::kEncode : CodingKind::kPass;
  if (file.coded && job.descriptor != settings.method) job.descriptor = settings.method;
  job.n = static_cast<std::uint16_t>(n);
  SubmitJob(coder);
  file.unread -= n;
}

// Hands the next blocks of the file to the pool to read and code, as many as the ring has room
// for; the writer takes in what each block gave.
void ClaimNextBlocks(BlockCoder& coder, PendingFile& file) {
  const std::uint32_t limit = BlockLimit(file);
  for (std::size_t room = FreeJobCount(coder); file.unread != 0 && room != 0; --room) {
    CodingJob& job = FreeJob(coder);
    const std::uint32_t n = std::min(file.unread, limit);
    job.readFrom = ClaimRead(*file.data, n);
    IoResult();
    job.readHandle = file.data->handle;
    SubmitBlock(coder, file, job, n);
  }
}

// Reads the next blocks of the file, as many as the ring has room for (up to kBlocksPerRead),
// and submits them in order.
void ReadNextBlocks(BlockCoder& coder, PendingFile& file) {
  if (file.readByPool) {
    ClaimNextBlocks(coder, file);
    return;
  }
  const std::uint32_t limit = BlockLimit(file);
  const std::size_t room = std::min(FreeJobCount(coder), kBlocksPerRead);
  ReadPart parts[kBlocksPerRead] = {};
  std::size_t count = 0;
  for (std::uint32_t left = file.unread; left != 0 && count < room; ++count) {
    const std::uint32_t n = std::min(left, limit);
    parts[count] = {FreeJob(coder, count).plain.get(), n};
    left -= n;
  }
  std::size_t got = ReadBytesInto(*file.data, parts, count);
  IoResult();
  file.delivered += static_cast<std::int64_t>(got);
  for (std::size_t i = 0; i < count; ++i) {
    CodingJob& job = FreeJob(coder);
    const auto n = static_cast<std::uint16_t>(parts[i].length);
    const std::size_t filled = std::min<std::size_t>(got, n);
    got -= filled;
    // A file that shrank leaves zeros.
    std::fill(job.plain.get() + filled, job.plain.get() + n, std::uint8_t{0});
    SubmitBlock(coder, file, job, n);
  }
  if (file.unread == 0) EndReading(file);
}

// Fills the ring: first the rest of the newest pending file, then, when `fromQueue`, the next
// files of the queue.
void ReadAhead(PackPipeline& pipe, bool fromQueue) {
  std::deque<PendingFile>& pending = pipe.pending;
  for (;;) {
    if (!pending.empty() && pending.back().unread != 0) {
      if (!RoomToRead(pipe.coder, pending.back())) return;
      ReadNextBlocks(pipe.coder, pending.back());
      continue;
    }
    if (!fromQueue || QueueEmpty(pipe.queue) || pending.size() >= kMaxPendingFiles) return;
    OpenPending(pipe, *CurrentNode(pipe.queue), PackMode::kNormal);
    RemoveCurrent(pipe.queue);
  }
}

// The file's line and, unless it cannot be packed, its entry up to the first block. False when
// the file is left out.
bool WriteHead(PackPipeline& pipe, PendingFile& file) {
  const QueueNode& node = file.node;
  WriteName(file.stored);
  if (file.outcome == PendingOutcome::kCannotOpen) {
    WriteLine(Msg(" <- Błąd otwarcia pliku!"));
    if (file.mode == PackMode::kUpdate) {
      progress.doneBytes += node.size;
    } else {
      progress.totalBytes -= node.size;
    }
    ShowPackProgress(pipe.archive.Position());
    ++settings.fileErrors;
    return false;
  }
  if (file.outcome == PendingOutcome::kTooBig) {
    WriteLine(Msg(" <- Plik za duży!"));
    progress.totalBytes -= node.size;
    ++settings.fileErrors;
    return false;
  }
  if (!file.directory) progress.totalBytes += std::int64_t{file.size} - std::int64_t{node.size};

  EntryWriter& writer = file.writer;
  BeginEntry(writer, pipe.archive, file.stored, kTypeArchive);
  if (!file.directory) {
    WriteNumberField(writer, kTagSize, file.size, 4);
    WriteNumberField(writer, kTagAttr, node.attribute, 1);
    WriteNumberField(writer, kTagTime, node.dateTime, 4);
    if (file.coded) {
      WriteNumberField(writer, kTagComp, 0, 1);
      WriteNumberField(writer, kTagBlock, settings.blockSize, 2);
    }
  }
  EndFields(writer);
  file.headWritten = true;
  return true;
}

// The oldest block in the ring, which belongs to this file.
void WriteBlock(PackPipeline& pipe, PendingFile& file) {
  CodingJob& job = OldestJob(pipe.coder);
  const std::uint16_t n = job.n;
  if (file.coded && job.farPacked) {
    WriteFarDataBlock(file.writer, job.descriptor, job.plain.get(), n, *job.farPacked,
                      job.packedLength);
  } else if (file.coded) {
    WriteDataBlock(file.writer, job.descriptor, job.plain.get(), n, job.packed.get(),
                   job.packedLength);
  } else {
    WritePayload(file.writer, job.plain.get(), n);
  }
  if (file.readByPool) file.delivered += static_cast<std::int64_t>(job.got);
  ReleaseOldestJob(pipe.coder);
  progress.doneBytes += n;
  ShowPackProgress(pipe.archive.Position());
  file.unwritten -= n;
  // The pool has read the last block of the file: every read of it is done.
  if (file.readByPool && file.unwritten == 0) EndReading(file);
}

// The entry holds exactly the "Size" it names: bytes that went missing are zeros, bytes that
// came on top are left out. Either way, or with a new time, the user is told.
void FinishEntry(PendingFile& file) {
  EndEntry(file.writer);
  if (file.changed) {
    WriteLine(Msg(" <- Plik zmienił się podczas pakowania!"));
    ++settings.fileErrors;
  } else {
    WriteLine();
  }
}

// One step of the writer on the oldest pending file: its head, one block, or its end.
void WriteStep(PackPipeline& pipe) {
  std::deque<PendingFile>& pending = pipe.pending;
  PendingFile& file = pending.front();
  if (!file.headWritten) {
    if (file.outcome == PendingOutcome::kKeep) {
      progress.doneBytes += file.keptBytes;
    } else if (WriteHead(pipe, file)) {
      return;
    }
    if (file.oldReader != nullptr)
      CopyEntryToNewArchive(pipe.archive, *file.oldReader, file.oldEntry);
    pending.pop_front();
    return;
  }
  if (file.unwritten != 0) {
    WriteBlock(pipe, file);
    return;
  }
  FinishEntry(file);
  pending.pop_front();
}

void RunPipeline(PackPipeline& pipe, bool fromQueue) {
  for (;;) {
    ReadAhead(pipe, fromQueue);
    if (pipe.pending.empty()) return;
    WriteStep(pipe);
  }
}

// Before an update appends an entry: the newest pending file is read to its end (only the
// newest is ever read) and the pending entries stay within their bound.
void MakeRoomForOneMore(PackPipeline& pipe) {
  const std::deque<PendingFile>& pending = pipe.pending;
  const auto full = [&] {
    return !pending.empty() && (pending.back().unread != 0 || pending.size() >= kMaxPendingFiles);
  };
  while (full()) {
    ReadAhead(pipe, false);
    if (full()) WriteStep(pipe);
  }
}

}  // namespace

bool OldEntryIsCurrent(const FileEntryFields& fields, const QueueNode& node) {
  return fields.hasDateTime &&
         static_cast<std::int32_t>(fields.dateTime) >= static_cast<std::int32_t>(node.dateTime);
}

void KeepOldEntry(PackPipeline& pipe, EntryReader& reader, const Entry& entry) {
  MakeRoomForOneMore(pipe);
  PendingFile& file = pipe.pending.emplace_back();
  file.outcome = PendingOutcome::kKeep;
  file.oldReader = &reader;
  file.oldEntry = entry;
}

void UpdateOldEntry(PackPipeline& pipe, EntryReader& reader, const Entry& entry,
                    const FileEntryFields& fields) {
  const QueueNode node = *CurrentNode(pipe.queue);
  RemoveCurrent(pipe.queue);
  const bool directory = IsDirectoryName(node.name);
  // With /a every file is packed anew.
  if (!settings.processAll && (directory || OldEntryIsCurrent(fields, node))) {
    KeepOldEntry(pipe, reader, entry);
    if (!directory) pipe.pending.back().keptBytes = node.size;
    return;
  }
  MakeRoomForOneMore(pipe);
  OpenPending(pipe, node, PackMode::kUpdate);
  pipe.pending.back().oldReader = &reader;
  pipe.pending.back().oldEntry = entry;
  ReadAhead(pipe, false);
}

void WritePendingEntries(PackPipeline& pipe) { RunPipeline(pipe, false); }

void PackQueuedFiles(PackPipeline& pipe) { RunPipeline(pipe, true); }

bool PackComment(ByteSink& archive, std::uint8_t* scratch) {
  File comment;
  AssignExisting(comment, settings.commentFile);
  OpenExisting(comment, Access::kRead);
  if (IoResult() != 0) return false;
  const std::int64_t size = FileSize(comment);
  // A UTF-8 text may shrink when converted, so a file up to four times the limit is read.
  if (size > static_cast<std::int64_t>(4 * kMaxComment))
    EndWithError("Plik z komentarzem jest za duży");
  // A text that the scratch cannot hold gets a string of its own, which the allocation's own
  // failure answers where there is no room for it.
  std::string owned;
  char* text = reinterpret_cast<char*>(scratch);
  if (scratch == nullptr || size > static_cast<std::int64_t>(kJobBlockBytes)) {
    owned.resize(static_cast<std::size_t>(size));
    text = owned.data();
  }
  std::size_t length = ReadBytes(comment, text, static_cast<std::size_t>(size));
  const bool read = IoResult() == 0;
  CloseFile(comment);
  IoResult();
  if (!read) return false;
  if (length == 0) return true;
  if (const auto converted = Utf8ToCp852InPlace(text, length)) length = *converted;
  if (length > kMaxComment) EndWithError("Plik z komentarzem jest za duży");

  EntryWriter writer;
  BeginEntry(writer, archive, kCommentName, kTypeComment);
  WriteNumberField(writer, kTagSize, static_cast<std::uint32_t>(length), 2);
  EndFields(writer);
  WritePayload(writer, text, length);
  EndEntry(writer);
  return true;
}

}  // namespace zelt
