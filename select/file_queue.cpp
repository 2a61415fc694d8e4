// The pending-file queue.
//
// A record: its fields, the position of the next record found (0 for none: the first record
// stands at 0 and is never anyone's next), its name and, when it differs from the name, its key.
// A removed record stays in the chain, marked so, until the queue is empty and both stores are
// given back. The index is a table of 2^k slots with linear probing, each the record's position
// plus one, 0 for an empty slot and kRemoved for one whose record went.
#include "select/file_queue.h"

#include <functional>

#include "fs/directory_search.h"
#include "fs/file.h"
#include "fs/host_path.h"
#include "fs/path_parts.h"

namespace zelt {
namespace {

constexpr std::uint32_t kNone = FileQueue::kNoRecord;
constexpr std::uint32_t kRemoved = 0xFFFFFFFF;

struct RecordHead {
  std::uint32_t next;
  std::uint32_t size;
  std::uint32_t dateTime;
  std::uint16_t nameLength;
  std::uint16_t keyLength;  // 0: the key is the name
  std::uint8_t attribute;
  std::uint8_t removed;
  std::uint8_t met;  // MarkCurrentMet
};

RecordHead HeadAt(const FileQueue& queue, std::uint32_t at) {
  RecordHead h;
  queue.records.Read(at, &h, sizeof h);
  return h;
}

std::string TextAt(const FileQueue& queue, std::uint32_t at, std::size_t n) {
  std::string text(n, '\0');
  if (n != 0) queue.records.Read(at, text.data(), n);
  return text;
}

std::string NameOf(const FileQueue& queue, std::uint32_t at, const RecordHead& h) {
  return TextAt(queue, at + sizeof h, h.nameLength);
}

std::string KeyOf(const FileQueue& queue, std::uint32_t at, const RecordHead& h) {
  return h.keyLength == 0 ? NameOf(queue, at, h)
                          : TextAt(queue, at + sizeof h + h.nameLength, h.keyLength);
}

std::uint32_t NextOf(const RecordHead& h) { return h.next != 0 ? h.next : kNone; }

std::uint32_t SlotAt(const FileQueue& queue, std::uint32_t i) {
  std::uint32_t v;
  queue.slots.Read(i * 4, &v, 4);
  return v;
}

void SetSlot(FileQueue& queue, std::uint32_t i, std::uint32_t v) {
  queue.slots.Write(i * 4, &v, 4);
}

std::uint32_t FirstSlot(const FileQueue& queue, std::string_view key) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>()(key)) & (queue.slotCount - 1);
}

// The slot that holds the record of `key`, or kNone.
std::uint32_t SlotOf(const FileQueue& queue, std::string_view key) {
  if (queue.slotCount == 0) return kNone;
  for (std::uint32_t i = FirstSlot(queue, key);; i = (i + 1) & (queue.slotCount - 1)) {
    const std::uint32_t v = SlotAt(queue, i);
    if (v == 0) return kNone;
    if (v != kRemoved && KeyOf(queue, v - 1, HeadAt(queue, v - 1)) == key) return i;
  }
}

// The record a slot holds.
std::uint32_t RecordIn(const FileQueue& queue, std::uint32_t slot) {
  return SlotAt(queue, slot) - 1;
}

void Index(FileQueue& queue, std::string_view key, std::uint32_t at) {
  std::uint32_t i = FirstSlot(queue, key);
  while (SlotAt(queue, i) != 0) i = (i + 1) & (queue.slotCount - 1);
  SetSlot(queue, i, at + 1);
  ++queue.slotsTaken;
}

// A table of at least four slots for each record, filled again from the chain; the removal
// marks go.
void GrowIndex(FileQueue& queue) {
  std::uint32_t count = 16;
  while (count < 4 * (queue.length + 1)) count *= 2;
  queue.slots.Clear();
  static const std::uint8_t kZeros[1024] = {};
  for (std::uint32_t done = 0; done < count * 4;) {
    const std::uint32_t left = count * 4 - done;
    const std::uint32_t piece = left < FarStore::kBlockBytes ? left : FarStore::kBlockBytes;
    const std::uint32_t at = queue.slots.Append(piece);
    for (std::uint32_t k = 0; k < piece; k += sizeof kZeros)
      queue.slots.Write(at + k, kZeros, piece - k < sizeof kZeros ? piece - k : sizeof kZeros);
    done += piece;
  }
  queue.slotCount = count;
  queue.slotsTaken = 0;
  for (std::uint32_t at = queue.head; at != kNone;) {
    const RecordHead h = HeadAt(queue, at);
    if (h.removed == 0) Index(queue, KeyOf(queue, at, h), at);
    at = NextOf(h);
  }
}

void Remove(FileQueue& queue, std::uint32_t slot) {
  const std::uint32_t at = RecordIn(queue, slot);
  SetSlot(queue, slot, kRemoved);
  RecordHead h = HeadAt(queue, at);
  h.removed = 1;
  queue.records.Write(at, &h, sizeof h);
  if (--queue.length == 0) {
    // Nothing is left: both stores go back, and the queue starts afresh.
    queue.records.Clear();
    queue.slots.Clear();
    queue.slotCount = queue.slotsTaken = 0;
    queue.head = queue.last = kNone;
    return;
  }
  while (queue.head != kNone) {
    const RecordHead first = HeadAt(queue, queue.head);
    if (first.removed == 0) break;
    queue.head = NextOf(first);
  }
}

void Append(FileQueue& queue, const std::string& name, const std::string& key,
            const QueueNode& fields) {
  RecordHead h{};
  h.size = fields.size;
  h.dateTime = fields.dateTime;
  h.attribute = fields.attribute;
  h.nameLength = static_cast<std::uint16_t>(name.size());
  h.keyLength = key == name ? 0 : static_cast<std::uint16_t>(key.size());
  const std::uint32_t at = queue.records.Append(sizeof h + h.nameLength + h.keyLength);
  queue.records.Write(at, &h, sizeof h);
  if (!name.empty()) queue.records.Write(at + sizeof h, name.data(), name.size());
  if (h.keyLength != 0) queue.records.Write(at + sizeof h + h.nameLength, key.data(), key.size());
  if (queue.last != kNone) {
    RecordHead before = HeadAt(queue, queue.last);
    before.next = at;
    queue.records.Write(queue.last, &before, sizeof before);
  }
  queue.last = at;
  if (queue.head == kNone) queue.head = at;
  ++queue.length;
  if (2 * (queue.slotsTaken + 1) > queue.slotCount) {
    GrowIndex(queue);  // indexes the new record too
  } else {
    Index(queue, key, at);
  }
}

}  // namespace

// Names on disk compare the way the disk compares them: on POSIX exactly, so two names differing
// only in case stay two files; on Windows ASCII-folded, so they are one.
std::string QueueKey(std::string_view name) { return DiskNameKey(StoredName(name)); }

bool FindInQueue(FileQueue& queue, std::string_view key) {
  const std::uint32_t slot = SlotOf(queue, key);
  queue.current = slot == kNone ? kNone : RecordIn(queue, slot);
  return slot != kNone;
}

QueueNode* CurrentNode(FileQueue& queue) {
  const std::uint32_t at = queue.current != kNone ? queue.current : queue.head;
  if (at == kNone) return nullptr;
  const RecordHead h = HeadAt(queue, at);
  queue.shown.name = NameOf(queue, at, h);
  queue.shown.size = h.size;
  queue.shown.attribute = h.attribute;
  queue.shown.dateTime = h.dateTime;
  return &queue.shown;
}

bool MarkCurrentMet(FileQueue& queue) {
  if (queue.current == kNone) return false;
  RecordHead h = HeadAt(queue, queue.current);
  if (h.met != 0) return true;
  h.met = 1;
  queue.records.Write(queue.current, &h, sizeof h);
  return false;
}

void RemoveCurrent(FileQueue& queue) {
  const std::uint32_t at = queue.current != kNone ? queue.current : queue.head;
  queue.current = kNone;
  if (at == kNone) return;
  Remove(queue, SlotOf(queue, KeyOf(queue, at, HeadAt(queue, at))));
}

bool QueueEmpty(const FileQueue& queue) { return queue.length == 0; }

std::size_t QueueLength(const FileQueue& queue) { return queue.length; }

std::int64_t QueuedBytes(const FileQueue& queue) {
  std::int64_t bytes = 0;
  for (std::uint32_t at = queue.head; at != kNone;) {
    const RecordHead h = HeadAt(queue, at);
    if (h.removed == 0) bytes += h.size;
    at = NextOf(h);
  }
  return bytes;
}

bool QueuedAsAnotherName(const FileQueue& queue, std::string_view name) {
  const std::uint32_t slot = SlotOf(queue, QueueKey(name));
  if (slot == kNone) return false;
  const std::uint32_t at = RecordIn(queue, slot);
  return StoredName(NameOf(queue, at, HeadAt(queue, at))) != StoredName(name);
}

void AddFound(FileQueue& queue, std::string_view prefix, const LongFindData& item, bool exclude) {
  std::string name(prefix);
  name += item.longName;
  const bool directory = (item.attributes & kAttrDirectory) != 0;
  // A directory is queued with its final '\', so its key carries it too: otherwise a second
  // finding would queue it again and an exclusion could never remove it.
  if (directory) name += '\\';
  const std::string key = QueueKey(name);
  const std::uint32_t slot = SlotOf(queue, key);
  if (slot != kNone) {
    if (exclude) Remove(queue, slot);
  } else if (!exclude) {
    QueueNode fields;
    if (!directory) {
      fields.size = static_cast<std::uint32_t>(item.size);
      fields.attribute = item.attributes;
      fields.dateTime = item.dateTime;
    }
    Append(queue, name, key, fields);
  }
  // Finding files sets no position: the packing afterwards starts from the head.
  queue.current = kNone;
}

}  // namespace zelt
