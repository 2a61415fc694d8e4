/*
 * Passes the settled bytes to the callback before sliding the rest over them.
 */
#include "codecs/packed_output.h"

#include <cstring>

namespace zelt {

void PackedDrain::HandOn(std::size_t settled, std::size_t length) {
  if (settled != 0) take(context, stage, settled);
  std::memmove(stage, stage + settled, length - settled);
}

}  // namespace zelt
