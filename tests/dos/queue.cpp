// QUEUE.EXE count: the packer's pending-file queue in real mode, filled with `count` files named
// as a tree of 8.3 names gives them (SRC\MODULE07\FILE0123.TXT, a size of its number), each
// file then looked up by its key, and the queue emptied from its head in the order of finding.
// Prints "queued N" and "ok", or the first thing that differs. Memory that runs out ends it
// through the new handler: "memory gone after N", exit code 203.
#include <cstdint>
#include <new>
#include <string>

#include "dos/dos.h"
#include "fs/file.h"
#include "select/file_queue.h"
#include "tests/dos/tool_output.h"

namespace {

std::uint32_t count = 0;

using zelt::dos_tool::Say;

std::string Digits(std::uint32_t value, int width) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value != 0 || static_cast<int>(digits.size()) < width);
  return digits;
}

std::string NameOf(std::uint32_t i) {
  return "SRC\\MODULE" + Digits(i / 100 % 100, 2) + "\\FILE" + Digits(i % 10000, 4) + ".TXT";
}

void MemoryGone() {
  Say("memory gone after " + Digits(count, 1) + "\r\n");
  zelt::dos::Registers r;
  r.eax = 0x4C00 | 203;
  zelt::dos::Int21(r);
}

int Fail(const std::string& what) {
  Say(what + "\r\n");
  return 1;
}

}  // namespace

int main(int, char**) {
  std::set_new_handler(MemoryGone);
  const std::uint16_t prefix = zelt::dos::ProgramPrefix();
  std::uint32_t wanted = 0;
  for (std::uint16_t at = 0x81; at < 0x100; ++at) {
    const char c = static_cast<char>(zelt::dos::FarByte(prefix, at));
    if (c == '\r') break;
    if (c >= '0' && c <= '9') wanted = wanted * 10 + static_cast<std::uint32_t>(c - '0');
  }
  zelt::FileQueue queue;
  zelt::LongFindData item;
  item.attributes = zelt::kAttrArchive;
  for (; count < wanted; ++count) {
    const std::string name = NameOf(count);
    item.longName = name.substr(13);
    item.size = count;
    item.dateTime = 0x2E650000 + count;
    zelt::AddFound(queue, name.substr(0, 13), item, false);
  }
  Say("queued " + Digits(static_cast<std::uint32_t>(zelt::QueueLength(queue)), 1) + "\r\n");
  if (zelt::QueuedBytes(queue) != std::int64_t{wanted} * (wanted - 1) / 2)
    return Fail("bytes differ");
  for (std::uint32_t i = 0; i < wanted; ++i) {
    if (!zelt::FindInQueue(queue, zelt::QueueKey(NameOf(i)))) return Fail("lost " + NameOf(i));
    if (zelt::CurrentNode(queue)->size != i) return Fail("other size at " + NameOf(i));
  }
  zelt::FindInQueue(queue, "");
  for (std::uint32_t i = 0; i < wanted; ++i) {
    const zelt::QueueNode* node = zelt::CurrentNode(queue);
    if (node == nullptr || node->name != NameOf(i) || node->dateTime != 0x2E650000 + i)
      return Fail("out of order at " + NameOf(i));
    zelt::RemoveCurrent(queue);
  }
  if (!zelt::QueueEmpty(queue)) return Fail("left over");
  Say("ok\r\n");
  return 0;
}
