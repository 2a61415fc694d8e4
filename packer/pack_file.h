// Writing one queued file, or the comment, as an entry of the new archive.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "archive/entry_reader.h"
#include "archive/entry_writer.h"
#include "fs/file.h"
#include "packer/archive_files.h"
#include "packer/block_coder.h"
#include "select/file_queue.h"

namespace zelt {

// The files on their way into the archive, oldest first. The reader (ReadAhead) opens each file
// and reads its blocks into the coder's ring ahead of the writer; the writer (WriteStep) puts the
// entries out in order and makes every decision that depends on what came before: the lines
// printed, the totals, packed or stored, the one-byte descriptor. Both run on this thread; only
// the coding runs on the pool, and the reading of large files (from kPoolReadSize on). Only the
// newest pending file is ever open, unless the pool still reads the blocks of larger ones.
enum class PackMode { kNormal, kUpdate };
enum class PendingOutcome { kPack, kCannotOpen, kTooBig, kKeep };

struct PendingFile {
  QueueNode node;  // as found; node.size is the size the walker saw
  PackMode mode = PackMode::kNormal;
  std::string stored;
  bool directory = false;
  PendingOutcome outcome = PendingOutcome::kPack;
  std::uint32_t size = 0;       // what the file held at opening, which is what is stored
  bool coded = false;           // DataBlocks through the encoder, else the bytes as they are
  std::uint32_t unread = 0;     // bytes the reader has still to read
  std::uint32_t unwritten = 0;  // bytes the writer has still to put out
  bool readByPool = false;      // the blocks are read on the pool's threads, not here
  std::unique_ptr<File> data;
  FileStamp opened;            // the file as it was when packing began
  std::int64_t delivered = 0;  // bytes the file gave; a file that shrank leaves zeros
  bool changed = false;        // known once the last block is read
  EntryWriter writer;
  bool headWritten = false;
  // Update: the old entry, copied as it is when the file is not packed anew (kKeep, or a file
  // that cannot be packed).
  EntryReader* oldReader = nullptr;
  Entry oldEntry;
  std::int64_t keptBytes = 0;  // counted as done when the old entry is kept
};

// One run of packing: the pool that codes the blocks, the new archive they go to, the queue the
// files come from and the files on their way. Made by the command, which passes it to every call
// below.
struct PackPipeline {
  BlockCoder& coder;
  NewArchive& archive;
  FileQueue& queue;
  std::deque<PendingFile> pending;
};

// Update, in the order of the old archive's entries. Each call adds an entry to those on their
// way into the new archive; the entries are written in the order of the calls, while later files
// are already being read and coded. `reader` and the old archive stay as they are until
// WritePendingEntries returns.
//
// Whether the old entry of a file is up to date: its "MsTime" is not older than the file's.
bool OldEntryIsCurrent(const FileEntryFields& fields, const QueueNode& node);
// The old entry stays as it is.
void KeepOldEntry(PackPipeline& pipe, EntryReader& reader, const Entry& entry);
// The current node of the pending-file queue, found as the old entry `entry` with `fields`: the
// old entry stays when it is not older than the file (or the node is a directory), unless /a;
// otherwise the file is packed anew in its place, or, when it cannot be packed, its line says
// why and the old entry stays. Removes the node.
void UpdateOldEntry(PackPipeline& pipe, EntryReader& reader, const Entry& entry,
                    const FileEntryFields& fields);
// Writes every entry still on its way.
void WritePendingEntries(PackPipeline& pipe);

// Packs every node of the queue, in queue order, emptying it; the blocks of many files are
// coded at the same time on the threads the host allows.
void PackQueuedFiles(PackPipeline& pipe);

// Writes the "Comment" entry from settings.commentFile when it is not empty. False, with nothing
// written, when the file cannot be opened or read. With `scratch` (kJobBlockBytes bytes) the
// text is read and converted there, for a data segment without room for a text of its own (a
// file larger than that still takes a string).
bool PackComment(ByteSink& archive, std::uint8_t* scratch = nullptr);

}  // namespace zelt
