// The host's calls beneath the file services of fs/file.h, one set per host. Internal to fs/.
// Every failure is left in the pending error (SetIoError); none stops the program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fs/file.h"

namespace zelt {

constexpr std::intptr_t kNoHandle = -1;

enum class OpenMode { kRead, kReadWrite, kCreate };  // kCreate: created or emptied, read/write

// Opens a regular file by its system name and tells its size and modification time; kNoHandle
// on failure (a directory or a device is refused as well).
std::intptr_t HostOpen(std::string_view name, OpenMode mode, FileStamp& stamp);
// Creates a file that must not exist yet, not even as a link, which is never followed.
std::intptr_t HostCreateNew(std::string_view name);
void HostClose(std::intptr_t handle);
// Reads up to n bytes at the offset, stopping early once `wanted` have arrived; fewer than
// `wanted` only at the end of the file or on an error, whose code goes to `error` and not to the
// pending error: any thread may call it.
std::size_t HostReadAt(std::intptr_t handle, std::uint8_t* destination, std::size_t n,
                       std::int64_t offset, std::size_t wanted, int& error);
// The same into several destinations, filled one after another (ReadPart, fs/file.h), until all
// of them are full.
std::size_t HostReadAtInto(std::intptr_t handle, const ReadPart* parts, std::size_t count,
                           std::int64_t offset);
void HostWriteAt(std::intptr_t handle, const std::uint8_t* source, std::size_t n,
                 std::int64_t offset);
std::int64_t HostSize(std::intptr_t handle);
void HostTruncate(std::intptr_t handle, std::int64_t size);
void HostSync(std::intptr_t handle);
// Asks the host to begin writing these bytes of the file to the disk, without waiting for it; a
// hint that reports nothing (the final HostSync does).
void HostStartWriteback(std::intptr_t handle, std::int64_t offset, std::int64_t length);
FileStamp HostStamp(std::intptr_t handle);
std::uint32_t HostGetTime(std::intptr_t handle);
void HostSetTime(std::intptr_t handle, std::uint32_t dosTime);
// The bytes of a file's window (fs/file.h): reads and writes of fewer bytes go through it.
extern const std::size_t kFileWindowSize;
bool HostIsMissingError(int code);
bool HostIsExistingError(int code);
// The locks of fs/file.h on an open handle; a break while one waits ends the program.
bool HostLock(std::intptr_t handle, FileLock lock);
bool HostIsAt(std::intptr_t handle, std::string_view name);
std::string HostLinkTarget(std::string_view name);
// Error codes the neutral code reports for a missing handle and a bad seek.
extern const int kBadHandleError;
extern const int kBadSeekError;

}  // namespace zelt
