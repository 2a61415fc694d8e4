// The directory walker of the add command.
#pragma once
#include <string>

namespace zelt {

// Queues what the mask finds; returns true when nothing matched and no subdirectory was found.
// Names that cannot be stored are reported on their own line and counted in
// `settings.fileErrors`.
bool WalkMask(const std::string& mask, bool directoryEntries, bool exclude);

// Walks one token of the add command's selection with the directory walker.
void WalkToken(std::string token);

}  // namespace zelt
