#include "restore/host_disk.h"

namespace zelt {
namespace {

OutputDirectories EnterDirectories(void*, std::string_view destination, std::string_view below,
                                   OutputPlace& place) {
  return EnterOutputDirectories(destination, below, place);
}

OutputStart StartFile(void* context, const OutputPlace& place, std::string_view name, KeepRule keep,
                      ByteSink*& sink) {
  std::optional<HostOutput>& output = static_cast<HostDisk*>(context)->output;
  output.emplace();
  // Registered before it exists: a break inside the creation must not leave it behind.
  pendingOutput = &output->file;
  const OutputStart start = StartOutputFile(output->file, place, name, keep);
  if (start == OutputStart::kStarted) {
    sink = &output->sink;
    return start;
  }
  pendingOutput = nullptr;
  if (start != OutputStart::kCurrent) IoResult();
  output.reset();
  return start;
}

bool CompleteFile(void* context, std::uint32_t dateTime, std::uint8_t attributes) {
  HostOutput& output = *static_cast<HostDisk*>(context)->output;
  // The last bytes may still wait in the file's buffer: a disk that refuses them fails here.
  if (!output.sink.Flush()) return false;
  SetFileTime(output.file, dateTime);
  SetOutputAttributes(output.file, attributes);
  return IoResult() == 0;
}

bool CommitFile(void* context, const OutputPlace& place, std::string_view name) {
  std::optional<HostOutput>& output = static_cast<HostDisk*>(context)->output;
  const bool committed = CommitOutputFile(output->file, place, name);
  pendingOutput = nullptr;
  if (!committed) IoResult();
  output.reset();
  return committed;
}

void DiscardFile(void* context) {
  std::optional<HostOutput>& output = static_cast<HostDisk*>(context)->output;
  DiscardOutputFile(output->file);
  pendingOutput = nullptr;
  output.reset();
}

}  // namespace

RestoreDisk HostRestoreDisk(HostDisk& disk) {
  RestoreDisk operations;
  operations.context = &disk;
  operations.enterDirectories = EnterDirectories;
  operations.startFile = StartFile;
  operations.completeFile = CompleteFile;
  operations.commitFile = CommitFile;
  operations.discardFile = DiscardFile;
  return operations;
}

}  // namespace zelt
