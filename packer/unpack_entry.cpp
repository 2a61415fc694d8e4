#include "packer/unpack_entry.h"

#include <algorithm>
#include <cstring>

#include "archive/entry_walk.h"
#include "archive/layout.h"
#include "archive/record_stream.h"
#include "codecs/method.h"
#include "console/output.h"
#include "console/progress.h"
#include "fs/codepage.h"
#include "fs/long_names.h"
#include "fs/output_file.h"
#include "fs/path_parts.h"
#include "fs/text_format.h"
#include "packer/command_settings.h"
#include "packer/pack_file.h"
#include "fs/path_parts.h"

namespace zelt {
namespace {

struct EntryFields {
  std::uint32_t size = 0xFFFFFFFF;
  std::uint8_t attributes = 0;
  std::uint32_t dateTime = 0;
  std::string comp;  // the payload kind; empty without a "Comp" field
  std::uint16_t blockSize = 0;
  bool damaged = false;
};

EntryFields ReadFields(File& archive, std::int64_t bodyEnd) {
  EntryFields fields;
  std::string tag;
  std::uint8_t length;
  for (;;) {
    if (FilePosition(archive) >= bodyEnd) {
      fields.damaged = true;
      return fields;
    }
    if (!NextField(archive, tag, length)) return fields;
    if (tag == kTagSize && length == 4) {
      fields.size = ReadU32(archive);
    } else if (tag == kTagAttr && length == 1) {
      ReadBytes(archive, &fields.attributes, 1);
    } else if (tag == kTagTime && length == 4) {
      fields.dateTime = ReadU32(archive);
    } else if (tag == kTagBlock && length == 2) {
      fields.blockSize = ReadU16(archive);
    } else if (tag == kTagComp) {
      if (length > kMaxDescriptor) fields.damaged = true;
      fields.comp.assign(length, '\0');
      ReadBytes(archive, fields.comp.data(), length);
    } else {
      SkipBytes(archive, length);
    }
  }
}

// Decodes the entry's DataBlocks into the output; false when the payload is damaged.
bool UnpackBlocks(File& archive, File& output, std::uint32_t size, std::int64_t bodyEnd) {
  std::uint8_t* plain = settings.plainBuffer.data();
  std::uint8_t* packed = settings.packedBuffer.data();
  std::string lastFull, descriptor;
  std::uint32_t remaining = size;
  while (remaining != 0) {
    if (FilePosition(archive) >= bodyEnd) return false;
    std::uint8_t length = 0;
    ReadBytes(archive, &length, 1);
    if (length > kMaxDescriptor) return false;
    descriptor.assign(length, '\0');
    ReadBytes(archive, descriptor.data(), length);
    if (descriptor == RepeatDescriptor()) {
      if (lastFull.empty()) return false;
      descriptor = lastFull;
    } else if (!descriptor.empty()) {
      lastFull = descriptor;
    }
    const std::uint16_t n = ReadU16(archive);
    if (n == 0 || n > remaining || n > kMaxBlockLength) return false;
    if (descriptor.empty()) {
      if (FilePosition(archive) + n > bodyEnd) return false;
      ReadBytes(archive, plain, n);
    } else {
      const std::uint16_t p = ReadU16(archive);
      if (p > kMaxBlockLength || FilePosition(archive) + p > bodyEnd) return false;
      ReadBytes(archive, packed, p);
      if (DecodeBlock(descriptor, packed, p, plain, n) != DecodeResult::kOk) return false;
    }
    WriteBytes(output, plain, n);
    progress.doneBytes += n;
    ShowUnpackProgress(static_cast<std::int32_t>(FilePosition(archive)));
    remaining -= n;
  }
  return true;
}

void EndLineWith(const char* message) {
  WriteLine(Msg(message));
  ++settings.fileErrors;
}

void CountAsDone(std::uint32_t size, File& archive) {
  if (size != 0xFFFFFFFF) progress.doneBytes += static_cast<std::int32_t>(size);
  ShowUnpackProgress(static_cast<std::int32_t>(FilePosition(archive)));
}

}  // namespace

void UnpackEntry(File& archive, const std::string& destination, const std::string& storedName,
                 char mode, std::int64_t bodyEnd) {
  const std::string normalized = StoredName(storedName);
  std::string outputName = destination;
  AppendString(outputName, mode == 'X' ? normalized : NamePart(storedName));
  const EntryFields fields = ReadFields(archive, bodyEnd);
  const bool directory = storedName.back() == '\\';

  // Stored names never climb out of the destination.
  if (!IsSafeOutputName(directory ? normalized.substr(0, normalized.size() - 1) : normalized)) {
    if (mode == 'E' && directory) return;
    WriteName(storedName);
    EndLineWith(" <- Niedozwolona ścieżka!");
    CountAsDone(fields.size, archive);
    return;
  }

  if (directory) {
    if (mode == 'E') return;
    if (!settings.processAll && DirectoryExists(outputName.substr(0, outputName.size() - 1)))
      return;
    MakeDirectories(outputName);
    WriteName(storedName);
    WriteLine();
    return;
  }
  if (fields.size == 0xFFFFFFFF || (!fields.comp.empty() && fields.blockSize == 0)) return;
  if (fields.damaged) {
    WriteName(storedName);
    EndLineWith(" <- Uszkodzone dane!");
    CountAsDone(fields.size, archive);
    return;
  }
  if (mode == 'X') MakeDirectories(DirPart(outputName));

  // A file on disk that is not older stays.
  File existing;
  AssignExisting(existing, outputName);
  OpenExisting(existing, Access::kRead);
  if (IoResult() == 0) {
    const bool current = !settings.processAll && fields.dateTime != 0 &&
                         static_cast<std::int32_t>(GetFileTime(existing)) >=
                             static_cast<std::int32_t>(fields.dateTime);
    CloseFile(existing);
    IoResult();
    if (current) {
      CountAsDone(fields.size, archive);
      return;
    }
  }

  WriteName(storedName);
  File output;
  // Registered before it exists: a break inside the creation must not leave it behind.
  pendingOutput = &output;
  if (!CreateOutputFile(output, outputName)) {
    pendingOutput = nullptr;
    EndLineWith(" <- Błąd utworzenia pliku!");
    CountAsDone(fields.size, archive);
    return;
  }

  bool intact = true;
  if (fields.comp.empty()) {
    if (FilePosition(archive) + std::int64_t{fields.size} > bodyEnd) {
      intact = false;
    } else {
      CopyWithProgress(archive, output, static_cast<std::int32_t>(fields.size),
                       CopyMode::kUnpacking);
    }
  } else if (fields.comp == std::string(1, '\0')) {
    intact = UnpackBlocks(archive, output, fields.size, bodyEnd);
  }
  // A short read of the archive is damage; any other failure is the output's.
  const int error = IoResult();
  if (error != 0 && error != kShortReadError) {
    DiscardOutputFile(output);
    pendingOutput = nullptr;
    EndLineWith(" <- Błąd utworzenia pliku!");
    return;
  }
  if (!intact || error == kShortReadError) {
    DiscardOutputFile(output);
    pendingOutput = nullptr;
    EndLineWith(" <- Uszkodzone dane!");
    return;
  }
  SetFileTime(output, fields.dateTime);
  if (!CommitOutputFile(output, outputName)) {
    pendingOutput = nullptr;
    EndLineWith(" <- Błąd utworzenia pliku!");
    return;
  }
  pendingOutput = nullptr;
  SetAttributes(outputName, fields.attributes);
  IoResult();
  WriteLine();
}

}  // namespace zelt
