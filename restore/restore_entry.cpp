/*
 * Restores or tests one entry and returns the reason it ended with. RestoreEntry makes the checks,
 * then hands over to RestoreDirectory, to TestPayload, or goes on to write the file itself. Disk,
 * payload reader, reporter and progress are all function pointers in RestoreOptions, each called
 * with its own context, so the same steps serve different disks and readers. Entries left out or
 * kept return without a reporter call; the others reach the reporter's end exactly once.
 */
#include "restore/restore_entry.h"

#include "fs/output_name.h"
#include "fs/path_parts.h"

namespace zelt {
namespace {

// An entry without a size adds 0 bytes but still reports its payload's offset. A null progress is
// allowed here; the reporter has no such check and must be set.
void CountAsDone(const RestoreOptions& options, const FileEntryFields& fields) {
  if (options.progress != nullptr)
    options.progress(fields.size == kNoSize ? 0 : fields.size, fields.payloadOffset);
}

void Begin(const RestoreOptions& options, const std::string& storedName) {
  options.reporter->begin(options.reporterContext, storedName);
}

// Hands the reason back, so that a caller can report and return in one statement.
RestoreReason End(const RestoreOptions& options, const std::string& storedName,
                  RestoreReason reason, bool begun) {
  options.reporter->end(options.reporterContext, storedName, reason, begun);
  return reason;
}

// A failure met before anything was written: its line, and its bytes counted as done.
RestoreReason Fail(const RestoreOptions& options, const FileEntryFields& fields,
                   const std::string& storedName, RestoreReason reason) {
  // `begun` is false because Begin has not run: the reporter still has to write the name. Use this
  // only before Begin.
  End(options, storedName, reason, false);
  CountAsDone(options, fields);
  return reason;
}

// The payload into `output`, by the reader the options name.
PayloadResult ReadPayload(EntryReader& reader, const Entry& entry, const FileEntryFields& fields,
                          ByteSink& output, const RestoreOptions& options) {
  // The plain and packed buffers belong to the options and are reused from entry to entry.
  return options.readPayload(options.payloadContext, reader, entry, fields, output, options.plain,
                             options.packed, options.progress);
}

// Decodes the payload into the test sink: the entry's line, and nothing on disk.
RestoreReason TestPayload(EntryReader& reader, const Entry& entry, const FileEntryFields& fields,
                          const RestoreOptions& options) {
  Begin(options, entry.name);
  // Any result but kComplete is reported as damage, a failure of the sink included.
  const bool whole =
      ReadPayload(reader, entry, fields, *options.testSink, options) == PayloadResult::kComplete;
  return End(options, entry.name, whole ? RestoreReason::kRestored : RestoreReason::kDamaged, true);
}

RestoreReason RestoreDirectory(const Entry& entry, const std::string& normalized,
                               const FileEntryFields& fields, const RestoreOptions& options) {
  // With paths dropped, a directory entry has nothing to make and gets no line.
  if (!options.keepPaths) return RestoreReason::kLeftOut;
  // A test touches no disk: the directory just gets its line, as if restored.
  if (options.testSink == nullptr) {
    OutputPlace place;
    switch (options.disk->enterDirectories(options.diskContext, options.destination, normalized,
                                           place)) {
      case OutputDirectories::kLinkInTheWay:
        return Fail(options, fields, entry.name, RestoreReason::kLinkInTheWay);
      case OutputDirectories::kCannotMake:
        return Fail(options, fields, entry.name, RestoreReason::kCannotMakeDirectory);
      case OutputDirectories::kExisted:
        // A directory that was there already is news only with processAll; otherwise it passes
        // without a line.
        if (!options.processAll) return RestoreReason::kLeftOut;
        break;
      case OutputDirectories::kMade:
        break;
    }
  }
  return End(options, entry.name, RestoreReason::kRestored, false);
}

}  // namespace

// This reader and the next fit options.readPayload and ignore its context, so payloadContext may
// stay null with them.
PayloadResult FilePayloadReader(void*, EntryReader& reader, const Entry& entry,
                                const FileEntryFields& fields, ByteSink& output,
                                std::uint8_t* plain, std::uint8_t* packed,
                                PayloadProgress progress) {
  return ReadFilePayload(reader, entry, fields, output, plain, packed, progress);
}

PayloadResult StreamPayloadReader(void*, EntryReader& reader, const Entry& entry,
                                  const FileEntryFields& fields, ByteSink& output,
                                  std::uint8_t* plain, std::uint8_t* packed,
                                  PayloadProgress progress) {
  return StreamFilePayload(reader, entry, fields, output, plain, packed, progress);
}

// Gives the UTF-8 text that closes an entry's line; reasons that are no failure give an empty one.
// The switch has no default, so a compiler can warn when a new reason is not handled.
const char* RestoreLineEnd(RestoreReason reason) {
  switch (reason) {
    case RestoreReason::kUnsafeName:
    case RestoreReason::kLinkInTheWay:
      return " <- Niedozwolona ścieżka!";
    case RestoreReason::kDamaged:
      return " <- Uszkodzone dane!";
    case RestoreReason::kCannotMakeDirectory:
      return " <- Błąd utworzenia katalogu!";
    case RestoreReason::kCannotCreateFile:
      return " <- Błąd utworzenia pliku!";
    case RestoreReason::kRestored:
    case RestoreReason::kLeftOut:
    case RestoreReason::kKept:
      break;
  }
  return "";
}

RestoreReason RestoreEntry(EntryReader& reader, const Entry& entry, const RestoreOptions& options) {
  const std::string& storedName = entry.name;
  const std::string normalized = StoredName(storedName);
  const FileEntryFields fields = ReadFileEntryFields(reader, entry);
  // back() needs a non-empty stored name.
  const bool directory = storedName.back() == '\\';

  // Stored names never climb out of the destination.
  if (!IsSafeOutputName(directory ? normalized.substr(0, normalized.size() - 1) : normalized)) {
    // Without paths the directory would not be made anyway, so its unsafe name is no error.
    if (!options.keepPaths && directory) return RestoreReason::kLeftOut;
    return Fail(options, fields, storedName, RestoreReason::kUnsafeName);
  }
  if (directory) return RestoreDirectory(entry, normalized, fields, options);
  // Checked before the size, so that an entry with broken fields is reported and not silently left
  // out.
  if (fields.damaged) return Fail(options, fields, storedName, RestoreReason::kDamaged);
  if (fields.size == kNoSize || (!fields.comp.empty() && fields.blockSize == 0))
    return RestoreReason::kLeftOut;
  // Leaves before options.disk is read, so a test needs no disk set.
  if (options.testSink != nullptr) return TestPayload(reader, entry, fields, options);

  const RestoreDisk& disk = *options.disk;
  void* const context = options.diskContext;
  // The destination, as the user named it, may itself be a link; nothing below it may.
  OutputPlace place;
  // With paths kept, "docs\a.txt" enters its directory below the destination; otherwise the empty
  // path enters the destination alone. `place` then stands for that directory in the calls that
  // follow.
  switch (disk.enterDirectories(context, options.destination,
                                options.keepPaths ? DirPart(normalized) : "", place)) {
    case OutputDirectories::kLinkInTheWay:
      return Fail(options, fields, storedName, RestoreReason::kLinkInTheWay);
    case OutputDirectories::kCannotMake:
      // For a file the line speaks of the file, though it was a directory that could not be made;
      // kCannotMakeDirectory is kept for directory entries.
      return Fail(options, fields, storedName, RestoreReason::kCannotCreateFile);
    case OutputDirectories::kMade:
    case OutputDirectories::kExisted:
      break;
  }
  const std::string outputName = NamePart(options.keepPaths ? normalized : storedName);

  KeepRule keep;
  // With processAll the date stays at the rule's default, so the entry's time is not compared.
  if (!options.processAll) keep.notOlderThan = fields.dateTime;
  keep.readOnly = options.keepReadOnlyFiles;
  // Set by startFile only on kStarted; every other answer returns before the sink is used.
  ByteSink* sink = nullptr;
  switch (disk.startFile(context, place, outputName, keep, sink)) {
    case OutputStart::kCurrent:
      // A kept file gets no line, but its bytes count as done.
      CountAsDone(options, fields);
      return RestoreReason::kKept;
    case OutputStart::kReadOnly:
    case OutputStart::kFailed:
      return Fail(options, fields, storedName, RestoreReason::kCannotCreateFile);
    case OutputStart::kStarted:
      break;
  }
  // Held back until the file is started, so that kept files print nothing. From here on End is
  // told that the name is out.
  Begin(options, storedName);
  // The reader receives the progress call itself, so the failures below do not count the size
  // again through CountAsDone.
  PayloadResult payload = ReadPayload(reader, entry, fields, *sink, options);
  // The file is restored with all that the entry says of it (every byte on the disk, its time
  // and its attributes), or not at all.
  if (payload == PayloadResult::kComplete &&
      !disk.completeFile(context, fields.dateTime, fields.attributes))
    payload = PayloadResult::kOutputFailed;
  if (payload != PayloadResult::kComplete) {
    // Whatever stood at the name before remains, since the new file has not been committed yet.
    disk.discardFile(context);
    return End(options, storedName,
               payload == PayloadResult::kDamaged ? RestoreReason::kDamaged
                                                  : RestoreReason::kCannotCreateFile,
               true);
  }
  // No discard follows a failed commit: by the contract of commitFile the started file is then
  // already gone.
  const bool committed = disk.commitFile(context, place, outputName);
  return End(options, storedName,
             committed ? RestoreReason::kRestored : RestoreReason::kCannotCreateFile, true);
}

}  // namespace zelt
