// The pending-file queue.
#include "select/file_queue.h"

#include "fs/directory_search.h"
#include "fs/file.h"
#include "fs/host_path.h"
#include "fs/path_parts.h"

namespace zelt {

// Names on disk compare the way the disk compares them: on POSIX exactly, so two names differing
// only in case stay two files; on Windows ASCII-folded, so they are one.
std::string QueueKey(std::string_view name) { return DiskNameKey(StoredName(name)); }

bool FindInQueue(FileQueue& queue, std::string_view key) {
  const auto found = queue.index.find(std::string(key));
  queue.current = found == queue.index.end() ? queue.nodes.end() : found->second;
  return found != queue.index.end();
}

QueueNode* CurrentNode(FileQueue& queue) {
  if (queue.current != queue.nodes.end()) return &*queue.current;
  return queue.nodes.empty() ? nullptr : &queue.nodes.front();
}

void RemoveCurrent(FileQueue& queue) {
  auto node = queue.current != queue.nodes.end() ? queue.current : queue.nodes.begin();
  queue.current = queue.nodes.end();
  if (node == queue.nodes.end()) return;
  queue.index.erase(QueueKey(node->name));
  queue.nodes.erase(node);
}

bool QueueEmpty(const FileQueue& queue) { return queue.nodes.empty(); }

std::size_t QueueLength(const FileQueue& queue) { return queue.nodes.size(); }

std::int64_t QueuedBytes(const FileQueue& queue) {
  std::int64_t bytes = 0;
  for (const QueueNode& node : queue.nodes) bytes += node.size;
  return bytes;
}

bool QueuedAsAnotherName(const FileQueue& queue, std::string_view name) {
  const auto found = queue.index.find(QueueKey(name));
  return found != queue.index.end() && StoredName(found->second->name) != StoredName(name);
}

void AddFound(FileQueue& queue, std::string_view prefix, const LongFindData& item,
              bool exclude) {
  std::string name(prefix);
  name += item.longName;
  const bool directory = (item.attributes & kAttrDirectory) != 0;
  // A directory is queued with its final '\', so its key carries it too: otherwise a second
  // finding would queue it again and an exclusion could never remove it.
  if (directory) name += '\\';
  const std::string key = QueueKey(name);
  const auto found = queue.index.find(key);
  if (found != queue.index.end()) {
    if (exclude) {
      queue.nodes.erase(found->second);
      queue.index.erase(found);
    }
  } else if (!exclude) {
    QueueNode node;
    node.name = std::move(name);
    if (!directory) {
      node.size = static_cast<std::uint32_t>(item.size);
      node.attribute = item.attributes;
      node.dateTime = item.dateTime;
    }
    queue.index.emplace(key, queue.nodes.insert(queue.nodes.end(), std::move(node)));
  }
  // Finding files sets no position: the packing afterwards starts from the head.
  queue.current = queue.nodes.end();
}

}  // namespace zelt
