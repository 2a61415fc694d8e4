// The archives the add and delete commands work on, and how the new one is set up, written and
// put in place of the old one.
#pragma once
#include <cstdint>
#include <string>

#include "archive/byte_sink.h"
#include "archive/entry_reader.h"
#include "fs/file.h"

namespace zelt {

// The new archive of a command: the temporary copy beside the archive, registered in
// pendingOutput, and the sink everything it holds is written through. Each write is answered at
// once: the first that fails ends the command with "Nie mogę utworzyć paczki " + name, and one
// that would make the archive reach 2^31 bytes with "Paczka byłaby za duża"; the old archive
// stays as it was and the exit cleanup removes the temporary copy. The command makes it and
// passes it to the calls below.
struct NewArchive final : ByteSink {
  NewArchive();
  bool Write(const void* source, std::size_t n) override;
  bool Patch(std::int64_t position, const void* source, std::size_t n) override;
  std::int64_t Position() const override;

  File file;
  FileSink fileSink{file};
  ByteSink* target;  // fileSink, or the sink a test put in its place
  bool writingTrailer = false;
  std::int64_t writtenBack = 0;  // the bytes before this were handed to the disk's writeback
};

// A seam for tests: every new archive made after this call writes to `target` in place of its
// file (null: to its file again). The programs never call it.
void SetNewArchiveTarget(ByteSink* target);

// Ends a command that would rewrite an archive whose entries cannot all be walked:
// "Paczka " + name + " jest uszkodzona". Nothing is written.
[[noreturn]] void ArchiveIsDamaged();
// "Nie mogę utworzyć paczki " + the archive name.
[[noreturn]] void CannotWriteArchive();

// Creates the temporary copy beside the archive and registers it in pendingOutput.
void CreateNewArchive(NewArchive& archive);
// Creates the temporary copy beside the archive, writes the stub (the /s file, or the `start`
// bytes in front of `old`, the old archive), the start magic and the label. `start` becomes the
// length of the stub now in front of the new archive.
void SetUpNewArchive(NewArchive& archive, File& old, const std::string& label, std::int32_t& start);

// Copies one entry of the old archive, header and body, to the end of the new one.
void CopyEntryToNewArchive(NewArchive& archive, EntryReader& reader, const Entry& entry);

void WriteNewTrailer(NewArchive& archive, std::int32_t start);
// Flushes the new archive to disk and renames it over the file that the archive name refers to,
// keeping that file's permission bits when `replacesFile` (a new archive is executable when a
// stub stands in front of it); a failure ends with "Nie mogę utworzyć paczki", the old archive
// untouched and the temporary copy removed.
void FinishNewArchive(NewArchive& archive, bool executable, bool replacesFile);
// "Paczka " + name + " już istnieje".
[[noreturn]] void NewArchiveExists();

}  // namespace zelt
