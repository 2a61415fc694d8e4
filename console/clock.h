// The clock of the key waits and of the redraw pacing.
#pragma once
#include <cstdint>

namespace zelt {

// A monotonic tick count of 1/18.2 s.
std::uint32_t TickCount();
// Milliseconds on the same monotonic clock.
std::uint64_t MonotonicMilliseconds();

}  // namespace zelt
