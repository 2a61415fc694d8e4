#include "packer/pack_file.h"

#include <algorithm>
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
#include "packer/archive_files.h"
#include "select/command_settings.h"
#include "select/file_queue.h"

namespace zelt {
namespace {

bool IsDirectoryName(const std::string& name) { return !name.empty() && name.back() == '\\'; }

// Update check: the old entry's "MsTime" against the file on disk. True when the old entry is
// not older and stays.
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

// A field with a little-endian number of `length` bytes.
void WriteField(std::string_view tag, std::uint32_t value, std::uint8_t length) {
  std::uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  WriteCountedString(newArchive, tag);
  WriteFieldValue(newArchive, bytes, length);
}

// Returns how many bytes the file delivered; a file that shrank leaves zeros in the blocks.
std::int64_t PackBlocks(File& data, std::uint32_t size) {
  const std::string& descriptor = settings.method;
  std::uint8_t* plain = settings.plainBuffer.data();
  std::uint8_t* packed = settings.packedBuffer.data();
  bool descriptorWritten = false;
  std::uint32_t remaining = size;
  std::int64_t delivered = 0;
  while (remaining != 0) {
    const auto n = static_cast<std::uint16_t>(std::min<std::uint32_t>(remaining, settings.blockSize));
    const std::size_t got = ReadBytes(data, plain, n);
    delivered += static_cast<std::int64_t>(got);
    std::fill(plain + got, plain + n, std::uint8_t{0});  // a file that shrank under us
    const std::uint16_t p = EncodeBlock(descriptor, plain, packed, n);
    if (descriptor.size() + p + 2 < n) {
      WriteCountedString(newArchive, descriptorWritten ? RepeatDescriptor() : descriptor);
      WriteU16(newArchive, n);
      WriteU16(newArchive, p);
      WriteBytes(newArchive, packed, p);
      descriptorWritten = true;
    } else {
      WriteCountedString(newArchive, "");
      WriteU16(newArchive, n);
      WriteBytes(newArchive, plain, n);
    }
    GuardArchiveSize();
    progress.doneBytes += n;
    ShowPackProgress(FilePosition(newArchive));
    remaining -= n;
  }
  return delivered;
}

}  // namespace

std::int64_t CopyWithProgress(File& source, File& destination, std::int64_t count,
                              CopyMode mode) {
  std::uint8_t* buffer = settings.plainBuffer.data();
  std::int64_t left = std::max<std::int64_t>(count, 0);
  std::int64_t delivered = 0;
  while (left != 0) {
    const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(left, kMaxCodecBlock));
    const std::size_t got = ReadBytes(source, buffer, chunk);
    delivered += static_cast<std::int64_t>(got);
    std::fill(buffer + got, buffer + chunk, std::uint8_t{0});  // never the last chunk's bytes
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
  return delivered;
}

int PackCurrentFile(PackMode mode) {
  QueueNode node = *CurrentNode();
  const bool directory = IsDirectoryName(node.name);
  if (mode == PackMode::kUpdate && !settings.processAll) {
    if (directory || OldEntryIsCurrent(node)) {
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
      ShowPackProgress(FilePosition(newArchive));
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

  WriteCountedString(newArchive, stored);
  SkipBytes(newArchive, 4);
  const std::int64_t bodyOffset = FilePosition(newArchive);
  WriteCountedString(newArchive, "");
  WriteCountedString(newArchive, kTypeArchive);
  if (directory) {
    WriteCountedString(newArchive, "");
  } else {
    WriteField(kTagSize, node.size, 4);
    WriteField(kTagAttr, node.attribute, 1);
    WriteField(kTagTime, node.dateTime, 4);
    std::int64_t delivered;
    if (settings.method.empty() || node.size == 0) {
      WriteCountedString(newArchive, "");
      delivered = CopyWithProgress(data, newArchive, node.size, CopyMode::kPacking);
    } else {
      WriteField(kTagComp, 0, 1);
      WriteField(kTagBlock, settings.blockSize, 2);
      WriteCountedString(newArchive, "");
      delivered = PackBlocks(data, node.size);
    }
    // The entry holds exactly the "Size" it names: bytes that went missing are zeros, bytes that
    // came on top are left out. Either way, or with a new time, the user is told.
    changed = delivered != std::int64_t{node.size} || !(GetFileStamp(data) == opened);
    CloseFile(data);
    IoResult();
  }
  const std::int64_t end = FilePosition(newArchive);
  SeekFile(newArchive, bodyOffset - 4);
  WriteU32(newArchive, static_cast<std::uint32_t>(end - bodyOffset));
  SeekFile(newArchive, end);
  GuardArchiveSize();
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
