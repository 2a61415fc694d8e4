#include "codecs/packed_input.h"

#include <cstring>

namespace zelt {

bool PackedStream::Refill(const std::uint8_t*& in, const std::uint8_t*& end, std::size_t need) {
  const auto kept = static_cast<std::size_t>(end - in);
  if (kept != 0 && in != chunk) std::memmove(chunk, in, kept);
  std::size_t wanted = kChunk - kept;
  if (wanted > left) wanted = left;
  const std::size_t got = wanted != 0 ? read(context, chunk + kept, wanted) : 0;
  // A source that delivers less than it owes has no more to give.
  left = got < wanted ? 0 : left - got;
  in = chunk;
  end = chunk + kept + got;
  return kept + got >= need;
}

}  // namespace zelt
