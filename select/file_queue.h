// The pending-file queue of the add command: files and directories in the order the walker
// found them, each once.
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "fs/directory_search.h"

namespace zelt {

struct QueueNode {
  std::string name;  // search prefix + name found; a directory's name ends with '\'
  std::uint32_t size = 0;
  std::uint8_t attribute = 0;
  std::uint32_t dateTime = 0;
};

// The queue of one add command, which makes it and passes it to the walker and the packing: a
// list in discovery order with an index from key to node, so that the walker's duplicate checks
// and the update's lookups stay cheap for very many files. It stays where it was made (the
// index and `current` point into the list).
struct FileQueue {
  FileQueue() = default;
  FileQueue(const FileQueue&) = delete;
  FileQueue& operator=(const FileQueue&) = delete;

  std::list<QueueNode> nodes;
  std::unordered_map<std::string, std::list<QueueNode>::iterator> index;
  // The node set by the last successful lookup; when none, the head is the current node.
  std::list<QueueNode>::iterator current = nodes.end();
};

// The normalised lookup key of a name; keys compare as the disk compares names.
std::string QueueKey(std::string_view name);

// Makes the node with this key current; false (and no current node) when it is not queued.
bool FindInQueue(FileQueue& queue, std::string_view key);
// Whether a node under the key of `name` (prefix and name as found) holds another stored name: two
// names that the disk tells apart but that fold to one key, as a case-sensitive directory can
// hold on a host that folds. Sets no position.
bool QueuedAsAnotherName(const FileQueue& queue, std::string_view name);
// The current node, or the head when no lookup has set one; null for an empty queue.
QueueNode* CurrentNode(FileQueue& queue);
void RemoveCurrent(FileQueue& queue);
bool QueueEmpty(const FileQueue& queue);
std::size_t QueueLength(const FileQueue& queue);
// The sizes of the queued files added up, as the walk found them.
std::int64_t QueuedBytes(const FileQueue& queue);

// Queues prefix + item name (a directory gets a final '\'), or with `exclude` removes it.
void AddFound(FileQueue& queue, std::string_view prefix, const LongFindData& item, bool exclude);

}  // namespace zelt
