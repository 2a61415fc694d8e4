// What a fuzz target does when an invariant breaks: stop at once, so that libFuzzer (or the
// corpus replay) reports the input.
#pragma once
#include <cstdlib>

namespace zelt::fuzz {

inline void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace zelt::fuzz
