// The platform file services: file objects bound to names, byte-granular reads and writes,
// seeks, sizes, dates and attributes, and the one pending I/O error.
//
// No operation here stops the program on an I/O failure. A failed call sets the pending error
// (the first failure since the last query is kept); `IoResult` returns and clears it. Only the
// program's own thread calls them, ReadClaimed excepted. Every operation first honours a pending break request (see fs/platform.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {

enum class Access { kRead, kReadWrite };

// Error code left by a read that delivered fewer bytes than asked.
constexpr int kShortReadError = 100;

struct File {
  std::intptr_t handle = -1;  // the host's handle; -1 when closed
  std::string name;           // the bound name, in system form (code page 852, backslashes)
  // The open directory whose handle the name's last component is relative to, for a host that
  // makes files relative to their directory (fs/output_directories.h); -1 for a plain name.
  std::intptr_t directory = -1;

  // A window of the file held in memory: either bytes read ahead, or bytes written and not yet
  // sent to the host (`dirty`). `bufferStart` is the file offset of buffer[0].
  // Allocated on first use, and given back when the file is closed.
  std::vector<std::uint8_t> buffer;
  std::int64_t bufferStart = 0;
  std::size_t bufferLength = 0;
  bool dirty = false;
  std::int64_t position = 0;

  // The size and modification time seen when the file was opened, good until its first read,
  // write or truncation: a stamp asked for right after the open needs no second look.
  std::int64_t openedSize = 0;
  std::int64_t openedModified = 0;
  bool openedStampCurrent = false;

  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();  // closes the handle without reporting anything
};

int IoResult();             // returns and clears the pending error (0 = none)
void SetIoError(int code);  // keeps the first error since the last query

void BindFile(File& file, std::string_view name);
void OpenExisting(File& file, Access access);  // one-byte records, at position 0
void CreateFile(File& file);                   // creates or empties the bound file, for writing
// Creates `name`, which must not exist yet (not even as a symbolic link, which is never
// followed), binds it to the file and opens it for writing, with the usual mode for new files.
// False, with the pending error (EEXIST when the name exists), when it cannot be created; the
// file is then left closed and its binding unchanged.
bool CreateNewFile(File& file, std::string_view name);
// For the host's own services: makes an open descriptor the file's, at position 0.
void AdoptHandle(File& file, std::intptr_t handle);
void CloseFile(File& file);

// Reads up to n bytes; returns how many arrived. A short read sets the pending error and leaves
// the rest of the destination unchanged.
std::size_t ReadBytes(File& file, void* destination, std::size_t n);
// Reads the parts one after another from the file's position, as one ReadBytes of their total
// length would, but straight into them and with one call to the host where it can.
struct ReadPart {
  void* destination;
  std::size_t length;
};
std::size_t ReadBytesInto(File& file, const ReadPart* parts, std::size_t count);
void WriteBytes(File& file, const void* source, std::size_t n);
// Overwrites n bytes already written at `position`: the file's position stays, and the bytes
// buffered for writing stay buffered (those that fall inside them are changed there).
void PatchBytes(File& file, std::int64_t position, const void* source, std::size_t n);
void SeekFile(File& file, std::int64_t position);  // may lie past the end
std::int64_t FilePosition(const File& file);
std::int64_t FileSize(File& file);
void TruncateFile(File& file);  // cuts the file at the current position
void FlushFile(File& file);     // sends the bytes buffered for writing to the host
void SyncFile(File& file);      // sends buffered bytes and asks the host to put them on the disk
// Asks the host to begin putting the bytes sent so far between the two offsets on the disk,
// without waiting, so that a later SyncFile has less left to wait for. Reports nothing.
void StartWriteback(File& file, std::int64_t from, std::int64_t to);

// Reads that another thread makes. `ClaimRead`, on the thread that owns the file, does what a read
// of n bytes at the file's position does first (the break check, the test seam below) and moves
// the position past them; it returns the offset they start at, or -1 when the file is not open.
// `ReadClaimed` then reads them on any thread: through the handle alone, with no break check and
// no pending error left behind. It returns how many arrived: fewer only at the end of the file or
// on an error.
std::int64_t ClaimRead(File& file, std::size_t n);
std::size_t ReadClaimed(std::intptr_t handle, void* destination, std::size_t n,
                        std::int64_t offset);

// What tells whether an open file changed under the program: its size and its modification time
// in the host's finest unit.
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t modified = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp GetFileStamp(File& file);

// A seam for tests: when set, called at the start of every read with the file as it stands (its
// bound name and position) and the number of bytes the read asks for, before any byte is read.
// The programs never set it.
using ReadHook = void (*)(File& file, std::size_t length);
extern ReadHook readHook;

// DOS packed date-time (date in the high half) of an open file, local time, seconds floored to
// even, clamped to 1980-01-01 00:00:00 .. 2107-12-31 23:59:58.
std::uint32_t GetFileTime(File& file);
// A value whose fields are not a real date (0 included) sets 1980-01-01 00:00:00.
void SetFileTime(File& file, std::uint32_t dosTime);

// DOS attribute bytes by name: 01 read-only (no owner write permission), 20 archive.
constexpr std::uint8_t kAttrReadOnly = 0x01;
constexpr std::uint8_t kAttrHidden = 0x02;
constexpr std::uint8_t kAttrSystem = 0x04;
constexpr std::uint8_t kAttrDirectory = 0x10;
constexpr std::uint8_t kAttrArchive = 0x20;
std::uint8_t GetAttributes(std::string_view name);
void SetAttributes(std::string_view name, std::uint8_t attributes);

// On the bound name of a closed file.
void DeleteFile(File& file);

// Whether an error left by opening a file says that nothing stands at the name (as opposed to
// a file that is there but cannot be opened).
bool IsMissingFileError(int code);
// Whether an error left by creating a new file says that the name exists.
bool IsExistingFileError(int code);

// Advisory locks on an open file. They bind only programs that ask for them.
enum class FileLock {
  // One writer at a time: never waits (false when another holds it); held until the process
  // ends, whether or not the file is closed (so it may be renamed over meanwhile).
  kWriter,
  // These two are held until the file is closed or the process ends.
  kInPlace,  // the file is changed in place: waits until no reader holds kReader
  kReader,   // shared among readers: waits while a kInPlace holder changes the file
};
bool LockFile(File& file, FileLock lock);
// Whether the open file is the one that `name` refers to now (symbolic links followed).
bool IsFileAtName(File& file, std::string_view name);
// The file that `name` refers to: the name itself, or, for a symbolic link, the name of its
// final target (itself a link no more). A link that cannot be read is given as it is.
std::string LinkTarget(std::string_view name);

// The file being written at this moment, deleted by the exit cleanup.
extern File* pendingOutput;
// Deletes the registered file, if any (it is not closed first), and clears the registration.
void DeletePendingOutput();

// DOS date-time helpers shared by the file and directory services.
std::uint32_t DosTimeFromUnix(std::int64_t seconds);
std::int64_t UnixFromDosTime(std::uint32_t dosTime);  // 1980-01-01 for non-dates

}  // namespace zelt
