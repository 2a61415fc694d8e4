// The pending-file queue of the add command: files and directories in the order the walker
// found them, each once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fs/directory_search.h"
#include "fs/far_store.h"

namespace zelt {

struct QueueNode {
  std::string name;  // search prefix + name found; a directory's name ends with '\'
  std::uint32_t size = 0;
  std::uint8_t attribute = 0;
  std::uint32_t dateTime = 0;
};

// The queue of one add command, which makes it and passes it to the walker and the packing:
// records in discovery order with a hash index from key to record, so that the walker's
// duplicate checks and the update's lookups stay cheap for very many files. Records and index live
// in stores of their own (fs/far_store.h), beyond the data segment in real mode, where a tree of
// thousands of names would not fit beside the buffers. Their layout is select/file_queue.cpp's.
struct FileQueue {
  static constexpr std::uint32_t kNoRecord = 0xFFFFFFFF;

  FileQueue() = default;
  FileQueue(const FileQueue&) = delete;
  FileQueue& operator=(const FileQueue&) = delete;

  FarStore records;              // chained in discovery order
  FarStore slots;                // the index: slotCount slots of 4 bytes
  std::uint32_t slotCount = 0;   // a power of two, or 0 before the first record
  std::uint32_t slotsTaken = 0;  // by records and by removal marks
  std::size_t length = 0;
  std::uint32_t head = kNoRecord;  // the first record not removed
  std::uint32_t last = kNoRecord;  // the record found last
  // The record set by the last successful lookup; kNoRecord: the head is the current record.
  std::uint32_t current = kNoRecord;
  QueueNode shown;  // the current record as CurrentNode gives it
};

// The normalised lookup key of a name; keys compare as the disk compares names.
std::string QueueKey(std::string_view name);

// Makes the node with this key current; false (and no current node) when it is not queued.
bool FindInQueue(FileQueue& queue, std::string_view key);
// Whether a node under the key of `name` (prefix and name as found) holds another stored name: two
// names that the disk tells apart but that fold to one key, as a case-sensitive directory can
// hold on a host that folds. Sets no position.
bool QueuedAsAnotherName(const FileQueue& queue, std::string_view name);
// Marks the node that the last successful lookup made current as met; true when it was marked
// before. For a check that meets queued names again, as often as they come, without a set of them
// beside the queue (the marks stay and mean nothing to the other calls).
bool MarkCurrentMet(FileQueue& queue);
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
