// The LZ encoder driven by the window finder (codecs/lz_window_finder.h), which fits real-mode
// memory: the same packed bytes as LzEncodeBlock and LzEncodeFull, slower.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zelt {

struct PackedDrain;
namespace lz {
class WindowFinder;
}  // namespace lz

// As LzEncodeBlock; `finder` has its tables (WindowFinder::Allocate).
std::uint16_t LzEncodeBlockInWindow(std::uint8_t level, const std::uint8_t* source,
                                    std::uint8_t* destination, std::uint16_t n,
                                    lz::WindowFinder& finder);
// The same with the packed bytes handed on through `drain` (codecs/packed_output.h).
std::uint16_t LzEncodeBlockInWindow(std::uint8_t level, const std::uint8_t* source,
                                    PackedDrain& drain, std::uint16_t n, lz::WindowFinder& finder);
// As LzEncodeFull.
std::size_t LzEncodeFullInWindow(std::uint8_t level, const std::uint8_t* source,
                                 std::uint8_t* destination, std::uint16_t n,
                                 lz::WindowFinder& finder);

}  // namespace zelt
