// The host's half of the directory search of fs/directory_search.h, one per host. Internal to fs/.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "fs/directory_search.h"

namespace zelt {

// Everything the mask finds, in the order the search delivers it. `endStatus` becomes what the
// search ends with after its last item: no more items, no such directory, or a directory that
// could not be read (in whole or in part).
std::vector<LongFindData> HostCollect(std::string_view mask, std::uint16_t attributeSet,
                                      bool classic, std::uint16_t& endStatus);

}  // namespace zelt
