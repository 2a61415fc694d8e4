// The clock of the key waits.
#pragma once
#include <cstdint>

namespace zelt {

// A monotonic tick count of 1/18.2 s.
std::uint32_t TickCount();

}  // namespace zelt
