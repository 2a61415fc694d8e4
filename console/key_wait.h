// Waiting for a key with a time limit.
#pragma once
#include <cstdint>

namespace zelt {

// Waits until a key is pressed (the key is taken and discarded) or `ticks` ticks of 1/18.2 s
// have passed. Returns at once when standard output is not a terminal.
void WaitForKeyOrTicks(std::uint32_t ticks);

// How long a shown comment waits for a key: 182 ticks, about ten seconds.
constexpr std::uint32_t kCommentWaitTicks = 182;

}  // namespace zelt
