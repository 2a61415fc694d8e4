// The pending-file queue: a list in discovery order with an index from key to node, so that the
// walker's duplicate checks and the update's lookups stay cheap for very many files.
#include "select/file_queue.h"

#include <list>
#include <unordered_map>

#include "fs/directory_search.h"
#include "fs/file.h"
#include "fs/host_path.h"
#include "fs/path_parts.h"

namespace zelt {
namespace {

std::list<QueueNode> queue;
std::unordered_map<std::string, std::list<QueueNode>::iterator> index;
// The node set by the last successful lookup; when none, the head is the current node.
std::list<QueueNode>::iterator current = queue.end();

}  // namespace

// Names on disk compare the way the disk compares them: on POSIX exactly, so two names differing
// only in case stay two files; on Windows ASCII-folded, so they are one.
std::string QueueKey(std::string_view name) { return DiskNameKey(StoredName(name)); }

bool FindInQueue(std::string_view key) {
  const auto found = index.find(std::string(key));
  current = found == index.end() ? queue.end() : found->second;
  return found != index.end();
}

QueueNode* CurrentNode() {
  if (current != queue.end()) return &*current;
  return queue.empty() ? nullptr : &queue.front();
}

void RemoveCurrent() {
  auto node = current != queue.end() ? current : queue.begin();
  current = queue.end();
  if (node == queue.end()) return;
  index.erase(QueueKey(node->name));
  queue.erase(node);
}

bool QueueEmpty() { return queue.empty(); }

std::size_t QueueLength() { return queue.size(); }

std::int64_t QueuedBytes() {
  std::int64_t bytes = 0;
  for (const QueueNode& node : queue) bytes += node.size;
  return bytes;
}

bool QueuedAsAnotherName(std::string_view name) {
  const auto found = index.find(QueueKey(name));
  return found != index.end() && StoredName(found->second->name) != StoredName(name);
}

void AddFound(std::string_view prefix, const LongFindData& item, bool exclude) {
  std::string name(prefix);
  name += item.longName;
  const bool directory = (item.attributes & kAttrDirectory) != 0;
  // A directory is queued with its final '\', so its key carries it too: otherwise a second
  // finding would queue it again and an exclusion could never remove it.
  if (directory) name += '\\';
  const std::string key = QueueKey(name);
  const auto found = index.find(key);
  if (found != index.end()) {
    if (exclude) {
      queue.erase(found->second);
      index.erase(found);
    }
  } else if (!exclude) {
    QueueNode node;
    node.name = std::move(name);
    if (!directory) {
      node.size = static_cast<std::uint32_t>(item.size);
      node.attribute = item.attributes;
      node.dateTime = item.dateTime;
    }
    index.emplace(key, queue.insert(queue.end(), std::move(node)));
  }
  // Finding files sets no position: the packing afterwards starts from the head.
  current = queue.end();
}

}  // namespace zelt
