// The host's disk for restoring: directories held open by fs/output_directories.h, files made
// through fs/output_file.h. The file being written is registered in pendingOutput, so that a
// break leaves no partial file behind.
#pragma once
#include "archive/byte_sink.h"
#include "fs/file.h"
#include "restore/restore_disk.h"

namespace zelt {

// The context of kHostDisk: the file of the entry being restored, used by one entry after
// another.
struct HostDisk {
  File file;
  FileSink sink{file};
};

extern const RestoreDisk kHostDisk;

}  // namespace zelt
