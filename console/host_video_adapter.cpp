#include "console/host_video_adapter.h"

#include "console/glyph_patch.h"

namespace zelt {
namespace {

// A POSIX host reaches no video adapter: the text-mode test reports none, so the patch
// never gets as far as the other operations.
struct NoVideoAdapter final : VideoAdapter {
  bool ReadModeControl(std::uint8_t&) override { return false; }
  void WritePort16(std::uint16_t, std::uint16_t) override {}
  std::uint8_t ReadPort8(std::uint16_t) override { return 0xFF; }
  std::uint16_t CharacterHeight() override { return 0; }
  std::uint8_t ReadFont(std::uint32_t) override { return 0; }
  void WriteFont(std::uint32_t, std::uint8_t) override {}
};

}  // namespace

VideoAdapter& HostVideoAdapter() {
  static NoVideoAdapter adapter;
  return adapter;
}

}  // namespace zelt
