// The disk that entries are restored to, as a set of operations: the host's directories
// (restore/host_disk.h) or a tree in memory, on which restoring can be tried without a disk.
// Every operation keeps the contract of the fs/ call of the same purpose: directories are entered
// as fs/output_directories.h enters them, and files are started, committed and discarded as
// fs/output_file.h does it.
#pragma once
#include <cstdint>
#include <string_view>

#include "archive/byte_sink.h"
#include "fs/output_directories.h"
#include "fs/output_file.h"

namespace zelt {

// The calls of one kind of disk; each takes the disk's own object as `context`.
struct RestoreDisk {
  // Opens the directories of `below` inside `destination`, making those that are missing.
  OutputDirectories (*enterDirectories)(void* context, std::string_view destination,
                                        std::string_view below, OutputPlace& place);
  // Starts the file `name` in `place`; on kStarted `sink` takes its bytes until it is committed
  // or discarded. A failure leaves no pending error behind.
  OutputStart (*startFile)(void* context, const OutputPlace& place, std::string_view name,
                           KeepRule keep, ByteSink*& sink);
  // After the last byte: sends what is still buffered and gives the file its DOS date-time and
  // attribute byte; false when any of that failed.
  bool (*completeFile)(void* context, std::uint32_t dateTime, std::uint8_t attributes);
  // Puts the started file in the place of `name`; false when that failed (the file is then gone
  // and no pending error is left).
  bool (*commitFile)(void* context, const OutputPlace& place, std::string_view name);
  // Removes the started file; what stood at its name stays as it was.
  void (*discardFile)(void* context);
};

}  // namespace zelt
