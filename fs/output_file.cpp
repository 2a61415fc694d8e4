/*
 * Writes an output file under its own name when that name is free, and otherwise into a temporary
 * file in the same directory, which takes the standing file's place only after it has been written
 * and closed. After a start that returns kStarted, the caller ends with either a commit or a
 * discard. The name bound to the File carries the choice between those calls.
 */
#include "fs/output_file.h"

#include <string>

#include "fs/file_host.h"
#include "fs/output_file_host.h"
#include "fs/platform.h"

namespace zelt {
namespace {

void Adopt(File& file, const OutputPlace& place, const std::string& name, std::intptr_t handle) {
  // Bound only now: until the file exists the name may be someone else's file.
  BindFile(file, name);
  // DiscardOutputFile gets no place and finds the directory again through this handle.
  file.directory = place.directory.handle;
  AdoptHandle(file, handle);
}

// A limit of 0 turns the rule off; a standing file with exactly the limit's time is kept.
bool Keeps(const KeepRule& keep, const StandingFile& standing) {
  return keep.notOlderThan != 0 && static_cast<std::int32_t>(standing.dosTime) >=
                                       static_cast<std::int32_t>(keep.notOlderThan);
}

}  // namespace

OutputStart StartOutputFile(File& file, const OutputPlace& place, std::string_view name,
                            KeepRule keep) {
  CheckBreak();
  const std::string full = place.path + std::string(name);
  // Nothing stands there in most extractions: the create alone decides.
  std::intptr_t handle = HostCreateIn(place.directory, full);
  if (handle != kNoHandle) {
    Adopt(file, place, full, handle);
    return OutputStart::kStarted;
  }
  // Reading the error also clears it, so the failing paths below set it again for the caller.
  const int error = IoResult();
  if (!IsExistingFileError(error)) {
    SetIoError(error);
    return OutputStart::kFailed;
  }
  const StandingFile standing = HostLookIn(place.directory, full);
  if (standing.kind == Standing::kDirectory) {  // a file never takes a directory's place
    SetIoError(error);
    return OutputStart::kFailed;
  }
  // Time is tested before the read-only flag, so a file that meets both rules reports kCurrent.
  // Either way the File stays unbound.
  if (standing.kind == Standing::kFile) {
    if (Keeps(keep, standing)) return OutputStart::kCurrent;
    if (keep.readOnly && standing.readOnly) return OutputStart::kReadOnly;
  }
  std::string temporary = place.path;
  handle = HostCreateTemporaryIn(place.directory, temporary);
  if (handle == kNoHandle) return OutputStart::kFailed;
  Adopt(file, place, temporary, handle);
  return OutputStart::kStarted;
}

void SetOutputAttributes(File& file, std::uint8_t attributes) {
  CheckBreak();
  if (file.handle >= 0) HostSetOutputAttributes(file.handle, attributes);
}

bool CommitOutputFile(File& file, const OutputPlace& place, std::string_view name) {
  CloseFile(file);
  // An error left by the close counts as a failed write, so an incomplete file never replaces the
  // standing one.
  const bool written = IoResult() == 0;
  CheckBreak();
  const std::string full = place.path + std::string(name);
  if (file.name == full) {  // created under its own name
    if (written) return true;
  } else if (written && HostReplaceIn(place.directory, file.name, full)) {
    return true;
  }
  // Removes only the new file; a standing file that was not replaced stays.
  HostRemoveIn(place.directory, file.name);
  return false;
}

void DiscardOutputFile(File& file) {
  CloseFile(file);
  HostDirectory directory;
  directory.handle = file.directory;
  HostRemoveIn(directory, file.name);
  IoResult();
}

}  // namespace zelt
