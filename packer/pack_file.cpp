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

// The files on their way into the archive, oldest first. The reader (ReadAhead) opens each file
// and reads its blocks into the coder's ring ahead of the writer; the writer (WriteStep) puts the
// entries out in order and makes every decision that depends on what came before: the lines
// printed, the totals, packed or stored, the one-byte descriptor. Both run on this thread; only
// the coding runs on the pool, and the reading of large files (below). Only the newest pending
// file is ever open, unless the pool still reads the blocks of larger ones.
enum class PackMode { kNormal, kUpdate };
enum class Outcome { kPack, kCannotOpen, kTooBig, kKeep };

struct PendingFile {
  QueueNode node;                 // as found; node.size is the size the walker saw
  PackMode mode = PackMode::kNormal;
  std::string stored;
  bool directory = false;
  Outcome outcome = Outcome::kPack;
  std::uint32_t size = 0;         // what the file held at opening, which is what is stored
  bool coded = false;             // DataBlocks through the encoder, else the bytes as they are
  std::uint32_t unread = 0;       // bytes the reader has still to read
  std::uint32_t unwritten = 0;    // bytes the writer has still to put out
  bool readByPool = false;        // the blocks are read on the pool's threads, not here
  std::unique_ptr<File> data;
  FileStamp opened;               // the file as it was when packing began
  std::int64_t delivered = 0;     // bytes the file gave; a file that shrank leaves zeros
  bool changed = false;           // known once the last block is read
  EntryWriter writer;
  bool headWritten = false;
  // Update: the old entry, copied as it is when the file is not packed anew (kKeep, or a file
  // that cannot be packed).
  EntryReader* oldReader = nullptr;
  Entry oldEntry;
  std::int64_t keptBytes = 0;     // counted as done when the old entry is kept
};

// From this size on, the blocks of a file are read by the threads that code them: for large files
// the reading is a good part of the work of this thread, on which every block waits. Smaller
// files are read here with one call each, and only a few large files can be open at once.
constexpr std::uint32_t kPoolReadSize = std::uint32_t{1} << 20;

// Files read ahead at most: the bound for trees of empty files and directories, which take no
// place in the ring.
constexpr std::size_t kMaxPendingFiles = 1024;

std::deque<PendingFile> pending;

// The reader's end of a file: whether it changed while it was read, then closed.
void EndReading(PendingFile& file) {
  file.changed =
      file.delivered != std::int64_t{file.size} || !(GetFileStamp(*file.data) == file.opened);
  CloseFile(*file.data);
  IoResult();
  file.data.reset();
}

void OpenPending(const QueueNode& node, PackMode mode) {
  PendingFile& file = pending.emplace_back();
  file.node = node;
  file.mode = mode;
  file.directory = IsDirectoryName(node.name);
  file.stored = StoredName(node.name);
  if (file.directory) return;
  file.data = std::make_unique<File>();
  AssignExisting(*file.data, node.name);
  OpenExisting(*file.data, Access::kRead);
  if (IoResult() != 0) {
    file.outcome = Outcome::kCannotOpen;
    file.data.reset();
    return;
  }
  // The file may have changed since it was found; store what it holds now.
  file.opened = GetFileStamp(*file.data);
  const std::int64_t size = file.opened.size;
  if (size >= kMaxArchiveSize) {
    file.outcome = Outcome::kTooBig;
    file.data.reset();
    return;
  }
  file.size = file.unread = file.unwritten = static_cast<std::uint32_t>(size);
  file.coded = !settings.method.empty() && size != 0;
  file.readByPool = file.size >= kPoolReadSize && !RunCoder().workers.empty();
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
bool RoomToRead(const PendingFile& file) {
  const BlockCoder& coder = RunCoder();
  const std::uint32_t limit = BlockLimit(file);
  const std::size_t blocksLeft = (std::size_t{file.unread} + limit - 1) / limit;
  const std::size_t quarter = std::max<std::size_t>(1, coder.jobs.size() / 4);
  return FreeJobCount(coder) >= std::min({blocksLeft, kBlocksPerRead, quarter});
}

// Submits the next job, which holds (or will read) the file's next n bytes.
void SubmitBlock(PendingFile& file, CodingJob& job, std::uint32_t n) {
  job.kind = file.coded ? CodingKind::kEncode : CodingKind::kPass;
  if (file.coded && job.descriptor != settings.method) job.descriptor = settings.method;
  job.n = static_cast<std::uint16_t>(n);
  SubmitJob(RunCoder());
  file.unread -= n;
}

// Hands the next blocks of the file to the pool to read and code, as many as the ring has room
// for; the writer takes in what each block gave.
void ClaimNextBlocks(PendingFile& file) {
  BlockCoder& coder = RunCoder();
  const std::uint32_t limit = BlockLimit(file);
  for (std::size_t room = FreeJobCount(coder); file.unread != 0 && room != 0; --room) {
    CodingJob& job = FreeJob(coder);
    const std::uint32_t n = std::min(file.unread, limit);
    job.readFrom = ClaimRead(*file.data, n);
    IoResult();
    job.readHandle = file.data->handle;
    SubmitBlock(file, job, n);
  }
}

// Reads the next blocks of the file, as many as the ring has room for (up to kBlocksPerRead),
// and submits them in order.
void ReadNextBlocks(PendingFile& file) {
  if (file.readByPool) {
    ClaimNextBlocks(file);
    return;
  }
  BlockCoder& coder = RunCoder();
  const std::uint32_t limit = BlockLimit(file);
  const std::size_t room = std::min(FreeJobCount(coder), kBlocksPerRead);
  ReadPart parts[kBlocksPerRead];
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
    SubmitBlock(file, job, n);
  }
  if (file.unread == 0) EndReading(file);
}

// Fills the ring: first the rest of the newest pending file, then, when `fromQueue`, the next
// files of the queue.
void ReadAhead(bool fromQueue) {
  for (;;) {
    if (!pending.empty() && pending.back().unread != 0) {
      if (!RoomToRead(pending.back())) return;
      ReadNextBlocks(pending.back());
      continue;
    }
    if (!fromQueue || QueueEmpty() || pending.size() >= kMaxPendingFiles) return;
    OpenPending(*CurrentNode(), PackMode::kNormal);
    RemoveCurrent();
  }
}

// The file's line and, unless it cannot be packed, its entry up to the first block. False when
// the file is left out.
bool WriteHead(PendingFile& file) {
  const QueueNode& node = file.node;
  WriteName(file.stored);
  if (file.outcome == Outcome::kCannotOpen) {
    WriteLine(Msg(" <- Błąd otwarcia pliku!"));
    if (file.mode == PackMode::kUpdate) {
      progress.doneBytes += node.size;
    } else {
      progress.totalBytes -= node.size;
    }
    ShowPackProgress(NewArchiveSink().Position());
    ++settings.fileErrors;
    return false;
  }
  if (file.outcome == Outcome::kTooBig) {
    WriteLine(Msg(" <- Plik za duży!"));
    progress.totalBytes -= node.size;
    ++settings.fileErrors;
    return false;
  }
  if (!file.directory) progress.totalBytes += std::int64_t{file.size} - std::int64_t{node.size};

  EntryWriter& writer = file.writer;
  BeginEntry(writer, NewArchiveSink(), file.stored, kTypeArchive);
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
void WriteBlock(PendingFile& file) {
  CodingJob& job = OldestJob(RunCoder());
  const std::uint16_t n = job.n;
  if (file.coded) {
    WriteDataBlock(file.writer, job.descriptor, job.plain.get(), n, job.packed.get(),
                   job.packedLength);
  } else {
    WritePayload(file.writer, job.plain.get(), n);
  }
  if (file.readByPool) file.delivered += static_cast<std::int64_t>(job.got);
  ReleaseOldestJob(RunCoder());
  progress.doneBytes += n;
  ShowPackProgress(NewArchiveSink().Position());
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
void WriteStep() {
  PendingFile& file = pending.front();
  if (!file.headWritten) {
    if (file.outcome == Outcome::kKeep) {
      progress.doneBytes += file.keptBytes;
    } else if (WriteHead(file)) {
      return;
    }
    if (file.oldReader != nullptr) CopyEntryToNewArchive(*file.oldReader, file.oldEntry);
    pending.pop_front();
    return;
  }
  if (file.unwritten != 0) {
    WriteBlock(file);
    return;
  }
  FinishEntry(file);
  pending.pop_front();
}

void RunPipeline(bool fromQueue) {
  for (;;) {
    ReadAhead(fromQueue);
    if (pending.empty()) return;
    WriteStep();
  }
}

// Before an update appends an entry: the newest pending file is read to its end (only the
// newest is ever read) and the pending entries stay within their bound.
void MakeRoomForOneMore() {
  const auto full = [] {
    return !pending.empty() &&
           (pending.back().unread != 0 || pending.size() >= kMaxPendingFiles);
  };
  while (full()) {
    ReadAhead(false);
    if (full()) WriteStep();
  }
}

}  // namespace

bool OldEntryIsCurrent(const FileEntryFields& fields, const QueueNode& node) {
  return fields.hasDateTime &&
         static_cast<std::int32_t>(fields.dateTime) >= static_cast<std::int32_t>(node.dateTime);
}

void KeepOldEntry(EntryReader& reader, const Entry& entry) {
  MakeRoomForOneMore();
  PendingFile& file = pending.emplace_back();
  file.outcome = Outcome::kKeep;
  file.oldReader = &reader;
  file.oldEntry = entry;
}

void UpdateOldEntry(EntryReader& reader, const Entry& entry, const FileEntryFields& fields) {
  const QueueNode node = *CurrentNode();
  RemoveCurrent();
  const bool directory = IsDirectoryName(node.name);
  // With /a every file is packed anew.
  if (!settings.processAll && (directory || OldEntryIsCurrent(fields, node))) {
    KeepOldEntry(reader, entry);
    if (!directory) pending.back().keptBytes = node.size;
    return;
  }
  MakeRoomForOneMore();
  OpenPending(node, PackMode::kUpdate);
  pending.back().oldReader = &reader;
  pending.back().oldEntry = entry;
  ReadAhead(false);
}

void WritePendingEntries() { RunPipeline(false); }

void PackQueuedFiles() { RunPipeline(true); }

bool PackComment() {
  File comment;
  AssignExisting(comment, settings.commentFile);
  OpenExisting(comment, Access::kRead);
  if (IoResult() != 0) return false;
  const std::int64_t size = FileSize(comment);
  // A UTF-8 text may shrink when converted, so a file up to four times the limit is read.
  if (size > static_cast<std::int64_t>(4 * kMaxComment))
    EndWithError("Plik z komentarzem jest za duży");
  std::string text(static_cast<std::size_t>(size), '\0');
  text.resize(ReadBytes(comment, text.data(), text.size()));
  const bool read = IoResult() == 0;
  CloseFile(comment);
  IoResult();
  if (!read) return false;
  if (text.empty()) return true;
  if (auto converted = Utf8ToCp852(text)) text = *converted;
  if (text.size() > kMaxComment) EndWithError("Plik z komentarzem jest za duży");

  EntryWriter writer;
  BeginEntry(writer, NewArchiveSink(), kCommentName, kTypeComment);
  WriteNumberField(writer, kTagSize, static_cast<std::uint32_t>(text.size()), 2);
  EndFields(writer);
  WritePayload(writer, text.data(), text.size());
  EndEntry(writer);
  return true;
}

}  // namespace zelt
