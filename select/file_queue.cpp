// The pending-file queue: records in discovery order with a hash index from key to record, so
// that the walker's duplicate checks and the update's lookups stay cheap for very many files.
// Records and index live in stores of their own (fs/far_store.h), beyond the data segment in
// real mode, where a tree of thousands of names would not fit beside the buffers.
//
// A record: its fields, the position of the next record found (0 for none: the first record
// stands at 0 and is never anyone's next), its name and, when it differs from the name, its key.
// A removed record stays in the chain, marked so, until the queue is empty and both stores are
// given back. The index is a table of 2^k slots with linear probing, each the record's position
// plus one, 0 for an empty slot and kRemoved for one whose record went.
#include "select/file_queue.h"

#include <functional>

#include "fs/directory_search.h"
#include "fs/far_store.h"
#include "fs/file.h"
#include "fs/host_path.h"
#include "fs/path_parts.h"

namespace zelt {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::uint32_t kRemoved = 0xFFFFFFFF;

struct RecordHead {
  std::uint32_t next;
  std::uint32_t size;
  std::uint32_t dateTime;
  std::uint16_t nameLength;
  std::uint16_t keyLength;  // 0: the key is the name
  std::uint8_t attribute;
  std::uint8_t removed;
};

FarStore records;
FarStore slots;
std::uint32_t slotCount = 0;  // a power of two, or 0 before the first record
std::uint32_t slotsTaken = 0;  // records and removal marks
std::size_t length = 0;
std::uint32_t head = kNone;  // the first record not removed
std::uint32_t last = kNone;  // the record found last
// The record set by the last successful lookup; kNone: the head is the current record.
std::uint32_t current = kNone;
QueueNode shown;  // the current record as CurrentNode gives it

RecordHead HeadAt(std::uint32_t at) {
  RecordHead h;
  records.Read(at, &h, sizeof h);
  return h;
}

std::string TextAt(std::uint32_t at, std::size_t n) {
  std::string text(n, '\0');
  if (n != 0) records.Read(at, text.data(), n);
  return text;
}

std::string NameOf(std::uint32_t at, const RecordHead& h) {
  return TextAt(at + sizeof h, h.nameLength);
}

std::string KeyOf(std::uint32_t at, const RecordHead& h) {
  return h.keyLength == 0 ? NameOf(at, h) : TextAt(at + sizeof h + h.nameLength, h.keyLength);
}

std::uint32_t SlotAt(std::uint32_t i) {
  std::uint32_t v;
  slots.Read(i * 4, &v, 4);
  return v;
}

void SetSlot(std::uint32_t i, std::uint32_t v) { slots.Write(i * 4, &v, 4); }

std::uint32_t FirstSlot(std::string_view key) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>()(key)) & (slotCount - 1);
}

// The slot that holds the record of `key`, or kNone.
std::uint32_t SlotOf(std::string_view key) {
  if (slotCount == 0) return kNone;
  for (std::uint32_t i = FirstSlot(key);; i = (i + 1) & (slotCount - 1)) {
    const std::uint32_t v = SlotAt(i);
    if (v == 0) return kNone;
    if (v != kRemoved && KeyOf(v - 1, HeadAt(v - 1)) == key) return i;
  }
}

void Index(std::string_view key, std::uint32_t at) {
  std::uint32_t i = FirstSlot(key);
  while (SlotAt(i) != 0) i = (i + 1) & (slotCount - 1);
  SetSlot(i, at + 1);
  ++slotsTaken;
}

// A table of twice the slots the records need, filled again from the chain; the removal marks
// go.
void GrowIndex() {
  std::uint32_t count = 16;
  while (count < 4 * (length + 1)) count *= 2;
  slots.Clear();
  static const std::uint8_t kZeros[1024] = {};
  for (std::uint32_t done = 0; done < count * 4;) {
    const std::uint32_t left = count * 4 - done;
    const std::uint32_t piece = left < FarStore::kBlockBytes ? left : FarStore::kBlockBytes;
    const std::uint32_t at = slots.Append(piece);
    for (std::uint32_t k = 0; k < piece; k += sizeof kZeros)
      slots.Write(at + k, kZeros, piece - k < sizeof kZeros ? piece - k : sizeof kZeros);
    done += piece;
  }
  slotCount = count;
  slotsTaken = 0;
  for (std::uint32_t at = head; at != kNone;) {
    const RecordHead h = HeadAt(at);
    if (!h.removed) Index(KeyOf(at, h), at);
    at = h.next != 0 ? h.next : kNone;
  }
}

void Remove(std::uint32_t slot) {
  const std::uint32_t at = SlotAt(slot) - 1;
  SetSlot(slot, kRemoved);
  RecordHead h = HeadAt(at);
  h.removed = 1;
  records.Write(at, &h, sizeof h);
  --length;
  if (length == 0) {
    // Nothing is left: both stores go back, and the queue starts afresh.
    records.Clear();
    slots.Clear();
    slotCount = slotsTaken = 0;
    head = last = kNone;
    return;
  }
  while (head != kNone) {
    const RecordHead first = HeadAt(head);
    if (!first.removed) break;
    head = first.next != 0 ? first.next : kNone;
  }
}

void Append(const std::string& name, const std::string& key, const QueueNode& fields) {
  RecordHead h{};
  h.size = fields.size;
  h.dateTime = fields.dateTime;
  h.attribute = fields.attribute;
  h.nameLength = static_cast<std::uint16_t>(name.size());
  h.keyLength = key == name ? 0 : static_cast<std::uint16_t>(key.size());
  const std::uint32_t at = records.Append(sizeof h + h.nameLength + h.keyLength);
  records.Write(at, &h, sizeof h);
  if (!name.empty()) records.Write(at + sizeof h, name.data(), name.size());
  if (h.keyLength != 0) records.Write(at + sizeof h + h.nameLength, key.data(), key.size());
  if (last != kNone) {
    RecordHead before = HeadAt(last);
    before.next = at;
    records.Write(last, &before, sizeof before);
  }
  last = at;
  if (head == kNone) head = at;
  ++length;
  if (2 * (slotsTaken + 1) > slotCount) {
    GrowIndex();  // indexes the new record too
  } else {
    Index(key, at);
  }
}

}  // namespace

// Names on disk compare the way the disk compares them: on POSIX exactly, so two names differing
// only in case stay two files; on Windows ASCII-folded, so they are one.
std::string QueueKey(std::string_view name) { return DiskNameKey(StoredName(name)); }

bool FindInQueue(std::string_view key) {
  const std::uint32_t slot = SlotOf(key);
  current = slot == kNone ? kNone : SlotAt(slot) - 1;
  return slot != kNone;
}

QueueNode* CurrentNode() {
  const std::uint32_t at = current != kNone ? current : head;
  if (at == kNone) return nullptr;
  const RecordHead h = HeadAt(at);
  shown.name = NameOf(at, h);
  shown.size = h.size;
  shown.attribute = h.attribute;
  shown.dateTime = h.dateTime;
  return &shown;
}

void RemoveCurrent() {
  const std::uint32_t at = current != kNone ? current : head;
  current = kNone;
  if (at == kNone) return;
  Remove(SlotOf(KeyOf(at, HeadAt(at))));
}

bool QueueEmpty() { return length == 0; }

std::size_t QueueLength() { return length; }

std::int64_t QueuedBytes() {
  std::int64_t bytes = 0;
  for (std::uint32_t at = head; at != kNone;) {
    const RecordHead h = HeadAt(at);
    if (!h.removed) bytes += h.size;
    at = h.next != 0 ? h.next : kNone;
  }
  return bytes;
}

bool QueuedAsAnotherName(std::string_view name) {
  const std::uint32_t slot = SlotOf(QueueKey(name));
  if (slot == kNone) return false;
  const std::uint32_t at = SlotAt(slot) - 1;
  return StoredName(NameOf(at, HeadAt(at))) != StoredName(name);
}

void AddFound(std::string_view prefix, const LongFindData& item, bool exclude) {
  std::string name(prefix);
  name += item.longName;
  const bool directory = (item.attributes & kAttrDirectory) != 0;
  // A directory is queued with its final '\', so its key carries it too: otherwise a second
  // finding would queue it again and an exclusion could never remove it.
  if (directory) name += '\\';
  const std::string key = QueueKey(name);
  const std::uint32_t slot = SlotOf(key);
  if (slot != kNone) {
    if (exclude) Remove(slot);
  } else if (!exclude) {
    QueueNode fields;
    if (!directory) {
      fields.size = static_cast<std::uint32_t>(item.size);
      fields.attribute = item.attributes;
      fields.dateTime = item.dateTime;
    }
    Append(name, key, fields);
  }
  // Finding files sets no position: the packing afterwards starts from the head.
  current = kNone;
}

}  // namespace zelt
