/*
 * Restores one entry from the archive handle's current position: it reads the fields, refuses
 * names that would leave the destination, and then treats directories and files apart. A file is
 * created, filled, dated and committed in that order, and gets its attributes last. Failures end
 * the entry's line through EndLineWith, which also counts them in settings.fileErrors.
 * pendingOutput points at a local File, so each return after the creation has to clear it first.
 */
#include "packer/unpack_entry.h"

#include "archive/file_entry.h"
#include "archive/layout.h"
#include "archive/record_stream.h"
#include "console/output.h"
#include "console/progress.h"
#include "fs/codepage.h"
#include "fs/long_names.h"
#include "fs/output_file.h"
#include "fs/path_parts.h"
#include "fs/text_format.h"
#include "packer/pack_file.h"
#include "select/command_settings.h"

namespace zelt {
namespace {

// Each block restored counts on the progress line.
void CountBlock(File& archive, std::uint16_t n) {
  progress.doneBytes += n;
  ShowUnpackProgress(FilePosition(archive));
}

void EndLineWith(const char* message) {
  WriteLine(Msg(message));
  ++settings.fileErrors;
}

// For entries passed over: their bytes still count, so the progress line moves on. kNoSize marks a
// missing size and must not be added as a length.
void CountAsDone(std::uint32_t size, File& archive) {
  if (size != kNoSize) progress.doneBytes += size;
  ShowUnpackProgress(FilePosition(archive));
}

}  // namespace

void UnpackEntry(File& archive, const std::string& destination, const std::string& storedName,
                 char mode, std::int64_t bodyEnd) {
  const std::string normalized = StoredName(storedName);
  std::string outputName = destination;
  AppendString(outputName, mode == 'X' ? normalized : NamePart(storedName));
  const FileEntryFields fields = ReadFileEntryFields(archive, bodyEnd);
  // back() needs a name of at least one character; the caller has to see to that.
  const bool directory = storedName.back() == '\\';

  // Stored names never climb out of the destination.
  if (!IsSafeOutputName(directory ? normalized.substr(0, normalized.size() - 1) : normalized)) {
    // Mode 'E' makes no directories, so an unsafe one is passed over without a line or an error.
    if (mode == 'E' && directory) return;
    WriteName(storedName);
    EndLineWith(" <- Niedozwolona ścieżka!");
    CountAsDone(fields.size, archive);
    return;
  }

  if (directory) {
    if (mode == 'E') return;
    // The closing backslash is cut for the test. A directory that already exists gets no line
    // unless processAll is set.
    if (!settings.processAll && DirectoryExists(outputName.substr(0, outputName.size() - 1)))
      return;
    MakeDirectories(outputName);
    WriteName(storedName);
    WriteLine();
    return;
  }
  if (fields.size == kNoSize || (!fields.comp.empty() && fields.blockSize == 0)) return;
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
    // Equal times count as current, so the file on disk stays. A stored time of zero, or
    // processAll, leads to overwriting.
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
    // The whole payload has to fit in the body before a byte is copied: at position 1000 with size
    // 500 and bodyEnd 1400, 1500 > 1400 means damage.
    if (FilePosition(archive) + std::int64_t{fields.size} > bodyEnd) {
      intact = false;
    } else {
      CopyWithProgress(archive, output, fields.size, CopyMode::kUnpacking);
    }
  } else if (fields.comp == std::string(1, '\0')) {
    // The comparison needs a string built with its length; a plain "\0" literal would compare as
    // an empty string.
    intact = DecodeDataBlocks(archive, output, fields.size, bodyEnd, settings.plainBuffer.data(),
                              settings.packedBuffer.data(), CountBlock);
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
  // Set by name, so only after the commit has put the new file there. A failure here is dropped by
  // the IoResult below and the entry still counts as restored.
  SetAttributes(outputName, fields.attributes);
  IoResult();
  WriteLine();
}

}  // namespace zelt
