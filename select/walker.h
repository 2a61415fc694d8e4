// The directory walker of the add command.
#pragma once
#include <set>
#include <string>

#include "select/file_queue.h"

namespace zelt {

// One walk of the add command's selection: the queue it fills, and the names it reported, so
// that a file reached by two masks gets one line and one count.
struct DirectoryWalk {
  FileQueue& queue;
  std::set<std::string> reported;
};

// Queues what the mask finds; returns true when nothing matched and no subdirectory was found.
// Names that cannot be stored are reported on their own line and counted in
// `settings.fileErrors`.
bool WalkMask(DirectoryWalk& walk, const std::string& mask, bool directoryEntries, bool exclude);

// Walks one token of the selection with the directory walker.
void WalkToken(DirectoryWalk& walk, std::string token);

}  // namespace zelt
