#include "restore/host_disk.h"

namespace zelt {
namespace {

OutputDirectories EnterDirectories(void*, std::string_view destination, std::string_view below,
                                   OutputPlace& place) {
  return EnterOutputDirectories(destination, below, place);
}

OutputStart StartFile(void* context, const OutputPlace& place, std::string_view name, KeepRule keep,
                      ByteSink*& sink) {
  HostDisk& disk = *static_cast<HostDisk*>(context);
  // Registered before it exists, so that a break inside the creation leaves nothing behind; the
  // name of the last entry's file is let go first, or such a break would delete that file.
  BindFile(disk.file, {});
  pendingOutput = &disk.file;
  const OutputStart start = StartOutputFile(disk.file, place, name, keep);
  if (start == OutputStart::kStarted) {
    sink = &disk.sink;
    return start;
  }
  pendingOutput = nullptr;
  if (start != OutputStart::kCurrent) IoResult();
  return start;
}

bool CompleteFile(void* context, std::uint32_t dateTime, std::uint8_t attributes) {
  HostDisk& disk = *static_cast<HostDisk*>(context);
  // The last bytes may still wait in the file's buffer: a disk that refuses them fails here.
  if (!disk.sink.Flush()) return false;
  SetFileTime(disk.file, dateTime);
  SetOutputAttributes(disk.file, attributes);
  return IoResult() == 0;
}

bool CommitFile(void* context, const OutputPlace& place, std::string_view name) {
  const bool committed = CommitOutputFile(static_cast<HostDisk*>(context)->file, place, name);
  pendingOutput = nullptr;
  if (!committed) IoResult();
  return committed;
}

void DiscardFile(void* context) {
  DiscardOutputFile(static_cast<HostDisk*>(context)->file);
  pendingOutput = nullptr;
}

}  // namespace

const RestoreDisk kHostDisk = {EnterDirectories, StartFile, CompleteFile, CommitFile, DiscardFile};

}  // namespace zelt
