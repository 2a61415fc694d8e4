// Directory search on DOS, one item per call as DOS delivers them (nothing is read ahead or
// sorted: a directory may hold more names than the data segment could keep). A search by long
// names (714Eh, 714Fh, 71A1h) where DOS offers it, else, and always with /l, the classic search
// (4Eh, 4Fh), whose state lives in a disk transfer area of its own for each open search, so that
// the walker's nested searches do not disturb each other. DOS matches the mask itself: the
// long-name search by the long-name rules, the classic one by the 8.3 rules.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "fs/directory_search.h"
#include "fs/file.h"
#include "fs/platform.h"

namespace zelt {

std::uint16_t searchStatus = 0;

namespace {

using dos::Registers;

constexpr std::uint16_t kTooManySearches = 4;

// The classic search's transfer area: DOS's own state, then the item.
struct ClassicArea {
  std::uint8_t reserved[21];
  std::uint8_t attributes;
  std::uint32_t dateTime;  // time in the low half, date in the high half
  std::uint32_t size;
  char name[13];
} __attribute__((packed));
static_assert(sizeof(ClassicArea) == 43);

// The record the long-name search fills, with the date and time asked for in DOS form.
struct LongRecord {
  std::uint32_t attributes;
  std::uint8_t created[8];
  std::uint8_t accessed[8];
  std::uint32_t dateTime;  // the low half of the last write's 64-bit field
  std::uint32_t dateTimeHigh;
  std::uint32_t sizeHigh;
  std::uint32_t sizeLow;
  std::uint8_t reserved[8];
  char longName[260];
  char shortName[14];
} __attribute__((packed));
static_assert(sizeof(LongRecord) == 318);

struct OpenSearch {
  bool open = false;
  bool byLongName = false;
  std::uint16_t dosHandle = 0;  // of a long-name search
  ClassicArea area{};           // of a classic search
};
std::vector<OpenSearch> searches;
// One record serves every long-name call: the calls never overlap, and the stack is small.
LongRecord record;

// DOS names hold no separator; a control character could not be shown or stored.
bool NameAllowed(const std::string& name) {
  for (char c : name) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 0x20 || b == 0x7F || c == '\\') return false;
  }
  return !name.empty();
}

void FillItem(LongFindData& item, std::uint8_t attributes, std::uint32_t dateTime,
              std::int64_t size, const char* name, std::size_t limit) {
  item = LongFindData();
  item.attributes = attributes;
  item.dateTime = dateTime;
  item.size = size;
  const void* end = std::memchr(name, 0, limit);
  item.longName.assign(name, end != nullptr ? static_cast<const char*>(end) - name : limit);
  item.hostName = item.longName;
  item.nameAllowed = NameAllowed(item.longName);
}

void TakeLongRecord(LongFindData& item) {
  FillItem(item, static_cast<std::uint8_t>(record.attributes), record.dateTime,
           static_cast<std::int64_t>((std::uint64_t{record.sizeHigh} << 32) | record.sizeLow),
           record.longName, sizeof record.longName);
}

void TakeClassicArea(const OpenSearch& search, LongFindData& item) {
  FillItem(item, search.area.attributes, search.area.dateTime, search.area.size, search.area.name,
           sizeof search.area.name);
}

// Points DOS at the search's own transfer area (int 21h 1Ah).
void UseArea(OpenSearch& search) {
  Registers r;
  r.eax = 0x1A00;
  r.edx = dos::Near(&search.area);
  dos::Int21(r);
}

std::uint16_t ErrorOf(const Registers& r) { return static_cast<std::uint16_t>(r.eax & 0xFFFF); }

// A free slot of the table; its index, or the table's size when there is no room for another.
std::size_t FreeSlot() {
  std::size_t slot = 0;
  while (slot < searches.size() && searches[slot].open) ++slot;
  if (slot == searches.size() && slot < 0xFFFF) searches.emplace_back();
  return slot;
}

}  // namespace

void FindFirstLong(std::string_view mask, std::uint16_t attributeSet, bool classic,
                   std::uint16_t& handle, LongFindData& item) {
  CheckBreak();
  handle = 0;
  const std::size_t slot = FreeSlot();
  if (slot >= searches.size()) {
    searchStatus = kTooManySearches;
    return;
  }
  OpenSearch& search = searches[slot];
  const std::string name(mask);
  Registers r;
  bool found = false;
  if (!classic) {
    r.eax = 0x714E;
    r.ecx = attributeSet & 0xFF;  // CH = 0: no attribute is required
    r.esi = 1;                    // date and time in DOS form
    r.edx = dos::Near(name.c_str());
    r.edi = dos::Near(&record);
    if (dos::LongNameCall(r)) {
      if (r.carry) {
        searchStatus = ErrorOf(r);
        return;
      }
      search.byLongName = true;
      search.dosHandle = ErrorOf(r);
      TakeLongRecord(item);
      found = true;
    }
  }
  if (!found) {
    search.byLongName = false;
    UseArea(search);
    r = Registers();
    r.eax = 0x4E00;
    r.ecx = attributeSet & 0xFF;
    r.edx = dos::Near(name.c_str());
    dos::Int21(r);
    if (r.carry) {
      searchStatus = ErrorOf(r);
      return;
    }
    TakeClassicArea(search, item);
  }
  search.open = true;
  handle = static_cast<std::uint16_t>(slot + 1);
  searchStatus = 0;
}

void FindNextLong(std::uint16_t handle, LongFindData& item) {
  CheckBreak();
  if (handle == 0 || handle > searches.size() || !searches[handle - 1].open) {
    searchStatus = kNoMoreItems;
    return;
  }
  OpenSearch& search = searches[handle - 1];
  Registers r;
  if (search.byLongName) {
    r.eax = 0x714F;
    r.ebx = search.dosHandle;
    r.esi = 1;
    r.edi = dos::Near(&record);
    dos::LongNameCall(r);
  } else {
    UseArea(search);
    r.eax = 0x4F00;
    dos::Int21(r);
  }
  if (r.carry) {
    searchStatus = ErrorOf(r);
    return;
  }
  if (search.byLongName) {
    TakeLongRecord(item);
  } else {
    TakeClassicArea(search, item);
  }
  searchStatus = 0;
}

// DOS wants every long-name search ended; a classic one holds nothing of DOS's.
void FindCloseLong(std::uint16_t handle) {
  if (handle == 0 || handle > searches.size() || !searches[handle - 1].open) return;
  OpenSearch& search = searches[handle - 1];
  if (search.byLongName) {
    Registers r;
    r.eax = 0x71A1;
    r.ebx = search.dosHandle;
    dos::LongNameCall(r);
  }
  search.open = false;
}

// Each search asks DOS again: there is no room to keep a directory's names.
void KeepDirectoryListings(bool) {}

}  // namespace zelt
