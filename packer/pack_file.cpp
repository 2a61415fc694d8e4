#include "packer/pack_file.h"

#include <algorithm>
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
#include "packer/fail.h"
#include "select/command_settings.h"
#include "select/file_queue.h"

namespace zelt {
namespace {

bool IsDirectoryName(const std::string& name) { return !name.empty() && name.back() == '\\'; }

// Returns how many bytes the file delivered; a file that shrank leaves zeros in the blocks.
std::int64_t PackBlocks(File& data, EntryWriter& writer, std::uint32_t size) {
  const std::string& method = settings.method;
  std::uint8_t* plain = settings.plainBuffer.data();
  std::uint8_t* packed = settings.packedBuffer.data();
  std::uint32_t remaining = size;
  std::int64_t delivered = 0;
  while (remaining != 0) {
    const auto n = static_cast<std::uint16_t>(std::min<std::uint32_t>(remaining, settings.blockSize));
    const std::size_t got = ReadBytes(data, plain, n);
    IoResult();
    delivered += static_cast<std::int64_t>(got);
    std::fill(plain + got, plain + n, std::uint8_t{0});  // a file that shrank under us
    const std::uint16_t p = EncodeBlock(method, plain, packed, n);
    WriteDataBlock(writer, method, plain, n, packed, p);
    progress.doneBytes += n;
    ShowPackProgress(writer.sink->Position());
    remaining -= n;
  }
  return delivered;
}

}  // namespace

std::int64_t CopyWithProgress(File& source, EntryWriter& writer, std::int64_t count) {
  std::uint8_t* buffer = settings.plainBuffer.data();
  std::int64_t left = std::max<std::int64_t>(count, 0);
  std::int64_t delivered = 0;
  while (left != 0) {
    const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(left, kMaxCodecBlock));
    const std::size_t got = ReadBytes(source, buffer, chunk);
    IoResult();
    delivered += static_cast<std::int64_t>(got);
    std::fill(buffer + got, buffer + chunk, std::uint8_t{0});  // never the last chunk's bytes
    WritePayload(writer, buffer, chunk);
    progress.doneBytes += static_cast<std::int64_t>(chunk);
    ShowPackProgress(writer.sink->Position());
    left -= static_cast<std::int64_t>(chunk);
  }
  return delivered;
}

int PackCurrentFile(PackMode mode, const FileEntryFields* oldFields) {
  QueueNode node = *CurrentNode();
  const bool directory = IsDirectoryName(node.name);
  if (mode == PackMode::kUpdate && !settings.processAll) {
    // The old entry stays when its "MsTime" is not older than the file on disk.
    const bool current = oldFields != nullptr && oldFields->hasDateTime &&
                         static_cast<std::int32_t>(oldFields->dateTime) >=
                             static_cast<std::int32_t>(node.dateTime);
    if (directory || current) {
      if (!directory) progress.doneBytes += node.size;
      RemoveCurrent();
      return 1;
    }
  }

  File data;
  FileStamp opened;  // the file as it was when packing began
  bool changed = false;
  if (!directory) AssignExisting(data, node.name);
  const std::string stored = StoredName(node.name);
  WriteName(stored);
  if (!directory) {
    OpenExisting(data, Access::kRead);
    if (IoResult() != 0) {
      WriteLine(Msg(" <- Błąd otwarcia pliku!"));
      if (mode == PackMode::kUpdate) {
        progress.doneBytes += node.size;
      } else {
        progress.totalBytes -= node.size;
      }
      ShowPackProgress(NewArchiveSink().Position());
      RemoveCurrent();
      ++settings.fileErrors;
      return 1;
    }
    // The file may have changed since it was found; store what it holds now.
    opened = GetFileStamp(data);
    const std::int64_t size = opened.size;
    if (size >= kMaxArchiveSize) {
      WriteLine(Msg(" <- Plik za duży!"));
      progress.totalBytes -= node.size;
      RemoveCurrent();
      ++settings.fileErrors;
      return 1;
    }
    progress.totalBytes += size - std::int64_t{node.size};
    node.size = static_cast<std::uint32_t>(size);
  }

  EntryWriter writer;
  BeginEntry(writer, NewArchiveSink(), stored, kTypeArchive);
  if (directory) {
    EndFields(writer);
  } else {
    WriteNumberField(writer, kTagSize, node.size, 4);
    WriteNumberField(writer, kTagAttr, node.attribute, 1);
    WriteNumberField(writer, kTagTime, node.dateTime, 4);
    std::int64_t delivered;
    if (settings.method.empty() || node.size == 0) {
      EndFields(writer);
      delivered = CopyWithProgress(data, writer, node.size);
    } else {
      WriteNumberField(writer, kTagComp, 0, 1);
      WriteNumberField(writer, kTagBlock, settings.blockSize, 2);
      EndFields(writer);
      delivered = PackBlocks(data, writer, node.size);
    }
    // The entry holds exactly the "Size" it names: bytes that went missing are zeros, bytes that
    // came on top are left out. Either way, or with a new time, the user is told.
    changed = delivered != std::int64_t{node.size} || !(GetFileStamp(data) == opened);
    CloseFile(data);
    IoResult();
  }
  EndEntry(writer);
  if (changed) {
    WriteLine(Msg(" <- Plik zmienił się podczas pakowania!"));
    ++settings.fileErrors;
  } else {
    WriteLine();
  }
  RemoveCurrent();
  return 0;
}

void PackComment() {
  File comment;
  AssignExisting(comment, settings.commentFile);
  OpenExisting(comment, Access::kRead);
  if (IoResult() != 0) return;
  const std::int64_t size = FileSize(comment);
  // A UTF-8 text may shrink when converted, so a file up to four times the limit is read.
  if (size > static_cast<std::int64_t>(4 * kMaxComment)) EndWithError("Plik z komentarzem jest za duży");
  std::string text(static_cast<std::size_t>(size), '\0');
  text.resize(ReadBytes(comment, text.data(), text.size()));
  CloseFile(comment);
  IoResult();
  if (text.empty()) return;
  if (auto converted = Utf8ToCp852(text)) text = *converted;
  if (text.size() > kMaxComment) EndWithError("Plik z komentarzem jest za duży");

  EntryWriter writer;
  BeginEntry(writer, NewArchiveSink(), kCommentName, kTypeComment);
  WriteNumberField(writer, kTagSize, static_cast<std::uint32_t>(text.size()), 2);
  EndFields(writer);
  WritePayload(writer, text.data(), text.size());
  EndEntry(writer);
}

}  // namespace zelt
