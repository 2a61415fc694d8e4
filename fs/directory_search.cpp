// The table of open directory searches: the host reads the whole directory at find-first
// (HostCollect), and the items wait here; the handle is the table index plus one.
#include "fs/directory_search.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fs/directory_search_host.h"
#include "fs/platform.h"

namespace zelt {

std::uint16_t searchStatus = 0;

namespace {

constexpr std::uint16_t kTooManySearches = 4;

struct OpenSearch {
  bool open = false;
  std::vector<LongFindData> items;
  std::size_t next = 0;
  std::uint16_t endStatus = kNoMoreItems;  // what the search ends with after its last item
};
std::vector<OpenSearch> searches;

}  // namespace

void FindFirstLong(std::string_view mask, std::uint16_t attributeSet, bool classic,
                   std::uint16_t& handle, LongFindData& item) {
  CheckBreak();
  handle = 0;
  std::uint16_t endStatus;
  std::vector<LongFindData> found = HostCollect(mask, attributeSet, classic, endStatus);
  if (found.empty()) {
    searchStatus = endStatus;
    return;
  }
  std::size_t slot = 0;
  while (slot < searches.size() && searches[slot].open) ++slot;
  if (slot == searches.size()) {
    if (slot >= 0xFFFF) {
      searchStatus = kTooManySearches;
      return;
    }
    searches.emplace_back();
  }
  OpenSearch& search = searches[slot];
  search.open = true;
  search.items = std::move(found);
  search.next = 1;
  search.endStatus = endStatus;
  item = search.items[0];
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
  if (search.next >= search.items.size()) {
    searchStatus = search.endStatus;
    return;
  }
  item = search.items[search.next++];
  searchStatus = 0;
}

void FindCloseLong(std::uint16_t handle) {
  if (handle == 0 || handle > searches.size()) return;
  OpenSearch& search = searches[handle - 1];
  search.open = false;
  search.items = {};
  search.next = 0;
}

}  // namespace zelt
