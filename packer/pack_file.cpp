#include "packer/pack_file.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>

#include "archive/entry_walk.h"
#include "archive/layout.h"
#include "archive/record_stream.h"
#include "codecs/method.h"
#include "console/output.h"
#include "console/progress.h"
#include "console/status_area.h"
#include "fs/codepage.h"
#include "fs/long_names.h"
#include "fs/path_parts.h"
#include "fs/platform.h"
#include "fs/threads.h"
#include "packer/archive_files.h"
#include "packer/block_coder.h"
#include "select/command_settings.h"
#include "select/file_queue.h"

namespace zelt {
namespace {

bool IsDirectoryName(const std::string& name) { return !name.empty() && name.back() == '\\'; }

}  // namespace

bool OldEntryIsCurrent(const QueueNode& node) {
  std::string tag;
  std::uint8_t length;
  while (NextField(oldArchive, tag, length)) {
    if (tag == kTagTime && length == 4) {
      const auto stored = static_cast<std::int32_t>(ReadU32(oldArchive));
      return stored >= static_cast<std::int32_t>(node.dateTime);
    }
    SkipBytes(oldArchive, length);
  }
  return false;
}

namespace {

// A field with a little-endian number of `length` bytes.
void WriteField(std::string_view tag, std::uint32_t value, std::uint8_t length) {
  std::uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  WriteCountedString(newArchive, tag);
  WriteFieldValue(newArchive, bytes, length);
}

// The files on their way into the archive, oldest first. The reader (ReadAhead) opens each file
// and reads its blocks into the coder's ring ahead of the writer; the writer (WriteStep) puts the
// entries out in order and makes every decision that depends on what came before: the lines
// printed, the totals, packed or stored, the one-byte descriptor. Both run on this thread; only
// the coding runs on the pool. Only the newest pending file is ever open.
enum class Outcome { kPack, kCannotOpen, kTooBig };

struct PendingFile {
  QueueNode node;                 // as found; node.size is the size the walker saw
  PackMode mode = PackMode::kNormal;
  std::string stored;
  bool directory = false;
  Outcome outcome = Outcome::kPack;
  std::uint32_t size = 0;         // what the file holds at opening, which is what is stored
  bool coded = false;             // DataBlocks through the encoder, else the bytes as they are
  std::uint32_t unread = 0;       // bytes the reader has still to read
  std::uint32_t unwritten = 0;    // bytes the writer has still to put out
  std::unique_ptr<File> data;
  std::int64_t bodyOffset = 0;
  bool headWritten = false;
  bool descriptorWritten = false;
};

// Files read ahead at most: the bound for trees of empty files and directories, which take no
// place in the ring.
constexpr std::size_t kMaxPendingFiles = 1024;

BlockCoder coder;
std::deque<PendingFile> pending;
bool lastEntryWritten = false;

BlockCoder& Coder() {
  if (coder.jobs.empty()) StartBlockCoder(coder, ThreadsToUse());
  return coder;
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
  const std::int64_t size = FileSize(*file.data);
  if (size >= kMaxArchiveSize) {
    file.outcome = Outcome::kTooBig;
    file.data.reset();
    return;
  }
  file.size = file.unread = file.unwritten = static_cast<std::uint32_t>(size);
  file.coded = !settings.method.empty() && size != 0;
  if (size == 0) file.data.reset();
}

void ReadNextBlock(PendingFile& file) {
  CodingJob& job = FreeJob(coder);
  const std::uint32_t limit = file.coded ? settings.blockSize : kMaxCodecBlock;
  const auto n = static_cast<std::uint16_t>(std::min(file.unread, limit));
  const std::size_t got = ReadBytes(*file.data, job.plain.get(), n);
  std::fill(job.plain.get() + got, job.plain.get() + n, std::uint8_t{0});  // a file that shrank
  job.kind = file.coded ? CodingKind::kEncode : CodingKind::kPass;
  if (file.coded && job.descriptor != settings.method) job.descriptor = settings.method;
  job.n = n;
  SubmitJob(coder);
  file.unread -= n;
  if (file.unread == 0) {
    CloseFile(*file.data);
    IoResult();
    file.data.reset();
  }
}

// Fills the ring: first the rest of the newest pending file, then, when `fromQueue`, the next
// files of the queue.
void ReadAhead(bool fromQueue) {
  for (;;) {
    if (!pending.empty() && pending.back().unread != 0) {
      if (CoderFull(coder)) return;
      ReadNextBlock(pending.back());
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
    ShowPackProgress(FilePosition(newArchive));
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

  WriteCountedString(newArchive, file.stored);
  SkipBytes(newArchive, 4);
  file.bodyOffset = FilePosition(newArchive);
  WriteCountedString(newArchive, "");
  WriteCountedString(newArchive, kTypeArchive);
  if (!file.directory) {
    WriteField(kTagSize, file.size, 4);
    WriteField(kTagAttr, node.attribute, 1);
    WriteField(kTagTime, node.dateTime, 4);
    if (file.coded) {
      WriteField(kTagComp, 0, 1);
      WriteField(kTagBlock, settings.blockSize, 2);
    }
  }
  WriteCountedString(newArchive, "");
  file.headWritten = true;
  return true;
}

// The oldest block in the ring, which belongs to this file: packed when that saves more than
// the descriptor costs, else stored.
void WriteBlock(PendingFile& file) {
  const CodingJob& job = OldestJob(coder);
  const std::uint16_t n = job.n;
  if (!file.coded) {
    WriteBytes(newArchive, job.plain.get(), n);
  } else if (job.descriptor.size() + job.packedLength + 2 < n) {
    WriteCountedString(newArchive, file.descriptorWritten ? RepeatDescriptor() : job.descriptor);
    WriteU16(newArchive, n);
    WriteU16(newArchive, job.packedLength);
    WriteBytes(newArchive, job.packed.get(), job.packedLength);
    file.descriptorWritten = true;
  } else {
    WriteCountedString(newArchive, "");
    WriteU16(newArchive, n);
    WriteBytes(newArchive, job.plain.get(), n);
  }
  ReleaseOldestJob(coder);
  GuardArchiveSize();
  progress.doneBytes += n;
  ShowPackProgress(FilePosition(newArchive));
  file.unwritten -= n;
}

void FinishEntry(const PendingFile& file) {
  const std::int64_t end = FilePosition(newArchive);
  SeekFile(newArchive, file.bodyOffset - 4);
  WriteU32(newArchive, static_cast<std::uint32_t>(end - file.bodyOffset));
  SeekFile(newArchive, end);
  GuardArchiveSize();
  WriteLine();
}

// One step of the writer on the oldest pending file: its head, one block, or its end.
void WriteStep() {
  PendingFile& file = pending.front();
  if (!file.headWritten) {
    lastEntryWritten = WriteHead(file);
    if (!lastEntryWritten) pending.pop_front();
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
  Coder();
  for (;;) {
    ReadAhead(fromQueue);
    if (pending.empty()) return;
    WriteStep();
  }
}

}  // namespace

void CopyWithProgress(File& source, File& destination, std::int64_t count, CopyMode mode) {
  std::uint8_t* buffer = settings.plainBuffer.data();
  std::int64_t left = std::max<std::int64_t>(count, 0);
  while (left != 0) {
    const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(left, kMaxCodecBlock));
    ReadBytes(source, buffer, chunk);
    WriteBytes(destination, buffer, chunk);
    progress.doneBytes += static_cast<std::int64_t>(chunk);
    if (mode == CopyMode::kPacking) {
      GuardArchiveSize();
      ShowPackProgress(FilePosition(destination));
    } else {
      ShowUnpackProgress(FilePosition(source));
    }
    left -= static_cast<std::int64_t>(chunk);
  }
}

int PackCurrentFile(PackMode mode) {
  const QueueNode node = *CurrentNode();
  RemoveCurrent();
  const bool directory = IsDirectoryName(node.name);
  if (mode == PackMode::kUpdate && !settings.processAll) {
    if (directory || OldEntryIsCurrent(node)) {
      if (!directory) progress.doneBytes += node.size;
      return 1;
    }
  }
  Coder();
  OpenPending(node, mode);
  RunPipeline(false);
  return lastEntryWritten ? 0 : 1;
}

void PackQueuedFiles() { RunPipeline(true); }

void PackComment() {
  File comment;
  AssignExisting(comment, settings.commentFile);
  OpenExisting(comment, Access::kRead);
  if (IoResult() != 0) return;
  const std::int64_t size = FileSize(comment);
  // A UTF-8 text may shrink when converted, so a file up to four times the limit is read.
  if (size > static_cast<std::int64_t>(4 * kMaxComment)) {
    CloseStatusArea();
    WriteLine(Msg("Plik z komentarzem jest za duży"));
    ExitProgram(kExitError);
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  text.resize(ReadBytes(comment, text.data(), text.size()));
  CloseFile(comment);
  IoResult();
  if (text.empty()) return;
  if (auto converted = Utf8ToCp852(text)) text = *converted;
  if (text.size() > kMaxComment) {
    CloseStatusArea();
    WriteLine(Msg("Plik z komentarzem jest za duży"));
    ExitProgram(kExitError);
  }

  WriteCountedString(newArchive, kCommentName);
  SkipBytes(newArchive, 4);
  const std::int64_t bodyOffset = FilePosition(newArchive);
  WriteCountedString(newArchive, "");
  WriteCountedString(newArchive, kTypeComment);
  WriteField(kTagSize, static_cast<std::uint32_t>(text.size()), 2);
  WriteCountedString(newArchive, "");
  WriteBytes(newArchive, text.data(), text.size());
  const std::int64_t end = FilePosition(newArchive);
  SeekFile(newArchive, bodyOffset - 4);
  WriteU32(newArchive, static_cast<std::uint32_t>(end - bodyOffset));
  SeekFile(newArchive, end);
}

}  // namespace zelt
