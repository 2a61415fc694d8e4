// Reference run-length encoder for the tests and the benchmark: one input byte per step, the
// literal run's control byte reserved when the run opens, no early stop.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelt::oracle {

inline std::vector<std::uint8_t> RleEncodePlain(const std::uint8_t* block, std::size_t n) {
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  while (i < n) {
    // A literal run opens: its control byte is reserved now.
    const std::size_t control = out.size();
    out.push_back(0);
    std::size_t t = 0;
    bool repeat = false;
    while (true) {
      const std::uint8_t c0 = block[i];
      if (i + 1 == n) {
        out.push_back(c0);
        out[control] = static_cast<std::uint8_t>(t);
        return out;
      }
      if (block[i + 1] == c0) {
        const bool pairEndsBlock = i + 2 == n;
        const bool threeEqual = i + 2 < n && block[i + 2] == c0;
        const bool pairFollows = i + 3 < n && block[i + 3] == block[i + 2];
        if (pairEndsBlock || threeEqual || t == 0 || pairFollows) {
          repeat = true;
          break;
        }
      }
      out.push_back(c0);
      ++i;
      ++t;
      if (t == 128) {
        out[control] = 0x7F;
        break;
      }
    }
    if (!repeat) continue;
    if (t == 0) {
      out.pop_back();
    } else {
      out[control] = static_cast<std::uint8_t>(t - 1);
    }
    const std::uint8_t c0 = block[i];
    std::size_t run = 1;
    while (run < 129 && i + run < n && block[i + run] == c0) ++run;
    out.push_back(static_cast<std::uint8_t>(run + 126));
    out.push_back(c0);
    i += run;
  }
  return out;
}

}  // namespace zelt::oracle
