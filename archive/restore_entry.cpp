#include "archive/restore_entry.h"

#include "console/output.h"
#include "fs/codepage.h"
#include "fs/long_names.h"
#include "fs/output_directories.h"
#include "fs/output_file.h"
#include "fs/output_name.h"
#include "fs/path_parts.h"
#include "fs/text_format.h"

namespace zelt {
namespace {

void CountAsDone(const RestoreOptions& options, const FileEntryFields& fields) {
  if (options.progress != nullptr)
    options.progress(fields.size == kNoSize ? 0 : fields.size, fields.payloadOffset);
}

RestoreResult Fail(const RestoreOptions& options, const FileEntryFields& fields,
                   const std::string& storedName, const char* message) {
  ReportEntry(storedName, message);
  CountAsDone(options, fields);
  return RestoreResult::kFailed;
}

// A file on disk that is not older than the entry stays.
bool ExistingFileIsCurrent(const std::string& name, const FileEntryFields& fields) {
  File existing;
  AssignExisting(existing, name);
  OpenExisting(existing, Access::kRead);
  if (IoResult() != 0) return false;
  const bool current = fields.dateTime != 0 && static_cast<std::int32_t>(GetFileTime(existing)) >=
                                                   static_cast<std::int32_t>(fields.dateTime);
  CloseFile(existing);
  IoResult();
  return current;
}

// A file of this name with the read-only attribute; the attribute decides for every user, one
// whom the host lets write anything too.
bool ExistingFileIsReadOnly(const std::string& name) {
  const bool readOnly = (GetAttributes(name) & kAttrReadOnly) != 0;
  IoResult();  // no file of this name: nothing stands in the way
  return readOnly;
}

// The payload into `output`, by the reader the options name.
PayloadResult ReadPayload(EntryReader& reader, const Entry& entry, const FileEntryFields& fields,
                          ByteSink& output, const RestoreOptions& options) {
  return options.readPayload(reader, entry, fields, output, options.plain, options.packed,
                             options.progress);
}

// Decodes the payload into the test sink: the entry's line, and nothing on disk.
RestoreResult TestPayload(EntryReader& reader, const Entry& entry, const FileEntryFields& fields,
                          const RestoreOptions& options) {
  WriteName(entry.name);
  if (ReadPayload(reader, entry, fields, *options.testSink, options) != PayloadResult::kComplete) {
    WriteLine(Msg(" <- Uszkodzone dane!"));
    return RestoreResult::kFailed;
  }
  WriteLine();
  return RestoreResult::kDone;
}

// The destination, as the user named it, may itself be a link; nothing below it may.
OutputDirectories MakeDirectoriesBelowDestination(const RestoreOptions& options,
                                                  const std::string& below) {
  MakeDirectories(options.destination);
  IoResult();
  return MakeOutputDirectories(options.destination, below);
}

}  // namespace

void ReportEntry(const std::string& storedName, const char* message) {
  WriteName(storedName);
  WriteLine(Msg(message));
}

void ReportWalkDamage() { WriteLine(Msg("Reszta paczki jest uszkodzona")); }

RestoreResult RestoreEntry(EntryReader& reader, const Entry& entry, const RestoreOptions& options) {
  const std::string& storedName = entry.name;
  const std::string normalized = StoredName(storedName);
  std::string outputName = options.destination;
  AppendString(outputName, options.keepPaths ? normalized : NamePart(storedName));
  const FileEntryFields fields = ReadFileEntryFields(reader, entry);
  const bool directory = storedName.back() == '\\';

  // Stored names never climb out of the destination.
  if (!IsSafeOutputName(directory ? normalized.substr(0, normalized.size() - 1) : normalized)) {
    if (!options.keepPaths && directory) return RestoreResult::kDone;
    return Fail(options, fields, storedName, " <- Niedozwolona ścieżka!");
  }

  if (directory) {
    if (!options.keepPaths) return RestoreResult::kDone;
    if (options.testSink == nullptr) {
      switch (MakeDirectoriesBelowDestination(options, normalized)) {
        case OutputDirectories::kLinkInTheWay:
          return Fail(options, fields, storedName, " <- Niedozwolona ścieżka!");
        case OutputDirectories::kCannotMake:
          return Fail(options, fields, storedName, " <- Błąd utworzenia katalogu!");
        case OutputDirectories::kExisted:
          if (!options.processAll) return RestoreResult::kDone;
          break;
        case OutputDirectories::kMade:
          break;
      }
    }
    WriteName(storedName);
    WriteLine();
    return RestoreResult::kDone;
  }
  if (fields.damaged) return Fail(options, fields, storedName, " <- Uszkodzone dane!");
  if (fields.size == kNoSize || (!fields.comp.empty() && fields.blockSize == 0))
    return RestoreResult::kDone;
  if (options.testSink != nullptr) return TestPayload(reader, entry, fields, options);
  // A directory that cannot be made shows as the file's own failure below.
  if (options.keepPaths &&
      MakeDirectoriesBelowDestination(options, DirPart(normalized)) ==
          OutputDirectories::kLinkInTheWay)
    return Fail(options, fields, storedName, " <- Niedozwolona ścieżka!");

  if (!options.processAll && ExistingFileIsCurrent(outputName, fields)) {
    CountAsDone(options, fields);
    return RestoreResult::kDone;
  }
  if (options.keepReadOnlyFiles && ExistingFileIsReadOnly(outputName))
    return Fail(options, fields, storedName, " <- Błąd utworzenia pliku!");

  WriteName(storedName);
  File output;
  // Registered before it exists: a break inside the creation must not leave it behind.
  pendingOutput = &output;
  if (!CreateOutputFile(output, outputName)) {
    pendingOutput = nullptr;
    IoResult();
    WriteLine(Msg(" <- Błąd utworzenia pliku!"));
    CountAsDone(options, fields);
    return RestoreResult::kFailed;
  }
  FileSink sink(output);
  PayloadResult payload = ReadPayload(reader, entry, fields, sink, options);
  // The last bytes may still wait in the file's buffer: a disk that refuses them fails the entry
  // here, before the time and attributes are set and their errors let go.
  if (payload == PayloadResult::kComplete && !sink.Flush()) payload = PayloadResult::kOutputFailed;
  if (payload != PayloadResult::kComplete) {
    DiscardOutputFile(output);
    pendingOutput = nullptr;
    WriteLine(Msg(payload == PayloadResult::kDamaged ? " <- Uszkodzone dane!"
                                                     : " <- Błąd utworzenia pliku!"));
    return RestoreResult::kFailed;
  }
  SetFileTime(output, fields.dateTime);
  SetOutputAttributes(output, fields.attributes);
  IoResult();
  const bool committed = CommitOutputFile(output, outputName);
  pendingOutput = nullptr;
  if (!committed) {
    IoResult();
    WriteLine(Msg(" <- Błąd utworzenia pliku!"));
    return RestoreResult::kFailed;
  }
  WriteLine();
  return RestoreResult::kDone;
}

}  // namespace zelt
