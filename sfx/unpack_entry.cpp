#include "sfx/unpack_entry.h"

#include "archive/file_entry.h"
#include "archive/layout.h"
#include "archive/record_stream.h"
#include "console/output.h"
#include "fs/codepage.h"
#include "fs/long_names.h"
#include "fs/output_file.h"
#include "fs/path_parts.h"

namespace zelt::sfx {
namespace {

// Whether an existing file of this name must stay: a read-only file is never replaced. The
// read/write probe is what refuses such a file to an ordinary user; the attribute test refuses it
// to a user whom the host lets open anything.
bool ExistingFileIsReadOnly(const std::string& name) {
  File existing;
  AssignExisting(existing, name);
  OpenExisting(existing, Access::kReadWrite);
  const bool writable = IoResult() == 0;
  if (writable) {
    CloseFile(existing);
    IoResult();
  }
  const bool readOnly = (GetAttributes(name) & kAttrReadOnly) != 0;
  IoResult();  // no file of this name: nothing stands in the way
  if (writable && !readOnly) {
    SetAttributes(name, 0);
    IoResult();
  }
  return readOnly;
}

}  // namespace

void ReportEntry(const std::string& storedName, const char* message) {
  WriteName(storedName);
  WriteLine(Msg(message));
}

bool UnpackEntry(File& archive, const std::string& storedName, std::int64_t bodyEnd,
                 WorkAreas& areas) {
  IoResult();  // a fresh start: only this entry's reads count below
  const std::string name = StoredName(storedName);
  const FileEntryFields fields = ReadFileEntryFields(archive, bodyEnd);
  const bool directory = storedName.back() == '\\';

  // Stored names never climb out of the current directory.
  if (!IsSafeOutputName(directory ? name.substr(0, name.size() - 1) : name)) {
    ReportEntry(storedName, " <- Niedozwolona ścieżka!");
    return false;
  }
  if (directory) {
    // Made and shown whether or not it exists already.
    MakeDirectories(name);
    IoResult();
    WriteName(storedName);
    WriteLine();
    return true;
  }
  if (fields.damaged) {
    ReportEntry(storedName, " <- Uszkodzone dane!");
    return false;
  }
  if (fields.size == kNoSize || (!fields.comp.empty() && fields.blockSize == 0)) return true;
  MakeDirectories(DirPart(name));
  IoResult();
  const bool readOnly = ExistingFileIsReadOnly(name);

  // No date comparison: an existing file is replaced even when it is newer.
  WriteName(storedName);
  if (readOnly) {
    WriteLine(Msg(" <- Błąd utworzenia pliku!"));
    return false;
  }
  // Registered before it exists: a break can end the program inside the creation itself, once
  // the temporary file is there and bound, and the exit cleanup must find it.
  File output;
  pendingOutput = &output;
  if (!CreateOutputFile(output, name)) {
    pendingOutput = nullptr;
    WriteLine(Msg(" <- Błąd utworzenia pliku!"));
    return false;
  }

  bool intact = true;
  if (fields.comp.empty()) {
    if (FilePosition(archive) + std::int64_t{fields.size} > bodyEnd) {
      intact = false;
    } else {
      CopyBytes(archive, output, fields.size, areas.plain.data(),
                static_cast<std::uint16_t>(areas.plain.size()));
    }
  } else if (fields.comp == std::string(1, '\0')) {
    intact = DecodeDataBlocks(archive, output, fields.size, bodyEnd, areas.plain.data(),
                              areas.packed.data(), nullptr);
  }
  // Any other payload kind leaves the file empty.

  // A short read of the archive is damage; any other failure is the output's.
  const int error = IoResult();
  if (!intact || error != 0) {
    DiscardOutputFile(output);
    pendingOutput = nullptr;
    WriteLine(Msg(!intact || error == kShortReadError ? " <- Uszkodzone dane!"
                                                     : " <- Błąd utworzenia pliku!"));
    return false;
  }
  SetFileTime(output, fields.dateTime);
  const bool committed = CommitOutputFile(output, name);
  pendingOutput = nullptr;
  if (!committed) {
    WriteLine(Msg(" <- Błąd utworzenia pliku!"));
    return false;
  }
  SetAttributes(name, fields.attributes);
  IoResult();
  WriteLine();
  return true;
}

}  // namespace zelt::sfx
