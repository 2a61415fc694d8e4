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

// The payload into `output`, by the reader the options name.
PayloadResult ReadPayload(EntryReader& reader, const Entry& entry, const FileEntryFields& fields,
                          ByteSink& output, const RestoreOptions& options) {
  return options.readPayload(options.payloadContext, reader, entry, fields, output, options.plain,
                             options.packed, options.progress);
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


}  // namespace

void ReportEntry(const std::string& storedName, const char* message) {
  WriteName(storedName);
  WriteLine(Msg(message));
}

void ReportWalkDamage() { WriteLine(Msg("Reszta paczki jest uszkodzona")); }

RestoreResult RestoreEntry(EntryReader& reader, const Entry& entry, const RestoreOptions& options) {
  const std::string& storedName = entry.name;
  const std::string normalized = StoredName(storedName);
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
      OutputPlace place;
      switch (EnterOutputDirectories(options.destination, normalized, place)) {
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
  // The destination, as the user named it, may itself be a link; nothing below it may.
  OutputPlace place;
  switch (EnterOutputDirectories(options.destination, options.keepPaths ? DirPart(normalized) : "",
                                 place)) {
    case OutputDirectories::kLinkInTheWay:
      return Fail(options, fields, storedName, " <- Niedozwolona ścieżka!");
    case OutputDirectories::kCannotMake:
      return Fail(options, fields, storedName, " <- Błąd utworzenia pliku!");
    case OutputDirectories::kMade:
    case OutputDirectories::kExisted:
      break;
  }
  const std::string outputName = NamePart(options.keepPaths ? normalized : storedName);

  KeepRule keep;
  if (!options.processAll) keep.notOlderThan = fields.dateTime;
  keep.readOnly = options.keepReadOnlyFiles;
  File output;
  // Registered before it exists: a break inside the creation must not leave it behind.
  pendingOutput = &output;
  const OutputStart start = StartOutputFile(output, place, outputName, keep);
  if (start != OutputStart::kStarted) pendingOutput = nullptr;
  switch (start) {
    case OutputStart::kCurrent:
      CountAsDone(options, fields);
      return RestoreResult::kDone;
    case OutputStart::kReadOnly:
    case OutputStart::kFailed:
      IoResult();
      return Fail(options, fields, storedName, " <- Błąd utworzenia pliku!");
    case OutputStart::kStarted:
      break;
  }
  WriteName(storedName);
  FileSink sink(output);
  PayloadResult payload = ReadPayload(reader, entry, fields, sink, options);
  // The last bytes may still wait in the file's buffer: a disk that refuses them fails the entry
  // here. So does a time or an attribute that cannot be given: the file is restored with all
  // that the entry says of it, or not at all.
  if (payload == PayloadResult::kComplete && !sink.Flush()) payload = PayloadResult::kOutputFailed;
  if (payload == PayloadResult::kComplete) {
    SetFileTime(output, fields.dateTime);
    SetOutputAttributes(output, fields.attributes);
    if (IoResult() != 0) payload = PayloadResult::kOutputFailed;
  }
  if (payload != PayloadResult::kComplete) {
    DiscardOutputFile(output);
    pendingOutput = nullptr;
    WriteLine(Msg(payload == PayloadResult::kDamaged ? " <- Uszkodzone dane!"
                                                     : " <- Błąd utworzenia pliku!"));
    return RestoreResult::kFailed;
  }
  const bool committed = CommitOutputFile(output, place, outputName);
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
