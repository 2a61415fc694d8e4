// The pending-file queue of the add command: files and directories in the order the walker
// found them, each once.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "fs/directory_search.h"

namespace zelt {

struct QueueNode {
  std::string name;  // search prefix + name found; a directory's name ends with '\'
  std::uint32_t size = 0;
  std::uint8_t attribute = 0;
  std::uint32_t dateTime = 0;
};

// The normalised lookup key of a name; keys compare as the disk compares names.
std::string QueueKey(std::string_view name);

// Makes the node with this key current; false (and no current node) when it is not queued.
bool FindInQueue(std::string_view key);
// Whether a node under the key of `name` (prefix and name as found) holds another stored name: two
// names that the disk tells apart but that fold to one key, as a case-sensitive directory can
// hold on a host that folds. Sets no position.
bool QueuedAsAnotherName(std::string_view name);
// The current node, or the head when no lookup has set one; null for an empty queue.
QueueNode* CurrentNode();
void RemoveCurrent();
bool QueueEmpty();
std::size_t QueueLength();
// The sizes of the queued files added up, as the walk found them.
std::int64_t QueuedBytes();

// Queues prefix + item name (a directory gets a final '\'), or with `exclude` removes it.
void AddFound(std::string_view prefix, const LongFindData& item, bool exclude);

}  // namespace zelt
