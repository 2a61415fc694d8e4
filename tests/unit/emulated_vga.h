// An emulated VGA adapter for the glyph patch tests: the sequencer and graphics controller
// index/data registers, the miscellaneous output register, the BIOS character height and
// plane 2 holding a font. Every port access is recorded in order. Font memory answers only
// while the registers map plane 2 alone at A000h; any other font access is counted as
// stray and changes nothing, as it would reach other memory on real hardware.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "console/glyph_patch.h"

namespace zelt::test {

struct PortAccess {
  enum Kind { kWrite16, kRead8 };
  Kind kind;
  std::uint16_t port;
  std::uint16_t value;  // the word written, or the byte read
  bool operator==(const PortAccess&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PortAccess& a) {
  out << (a.kind == PortAccess::kWrite16 ? "out16 " : "in8 ") << std::hex << std::uppercase
      << a.port << "h " << a.value << 'h' << std::dec;
  return out;
}

struct EmulatedVga final : VideoAdapter {
  static constexpr std::uint32_t kPlaneBytes = 0x10000;

  // A text mode on a colour (misc output 67h, text at B800h) or monochrome (66h, B000h)
  // adapter, with a font of height h whose bytes are a fixed pseudo-random pattern.
  EmulatedVga(bool colour, std::uint16_t h) : miscOutput(colour ? 0x67 : 0x66), height(h) {
    sequencer[2] = 0x03;
    sequencer[4] = 0x02;
    graphics[5] = 0x10;
    graphics[6] = colour ? 0x0E : 0x0A;
    for (std::uint32_t i = 0; i < kPlaneBytes; ++i)
      plane2[i] = static_cast<std::uint8_t>((i * 0x9E3779B1u) >> 24);
  }

  bool PlaneTwoOpen() const {
    return sequencer[2] == 0x04 && sequencer[4] == 0x07 && graphics[4] == 0x02 &&
           graphics[5] == 0x00 && graphics[6] == 0x04;
  }

  bool ReadModeControl(std::uint8_t& value) override {
    if (!modeControl) return false;
    value = *modeControl;
    return true;
  }

  void WritePort16(std::uint16_t port, std::uint16_t value) override {
    log.push_back({PortAccess::kWrite16, port, value});
    const auto index = static_cast<std::uint8_t>(value);
    const auto data = static_cast<std::uint8_t>(value >> 8);
    if (port == 0x3C4) sequencer[index] = data;
    if (port == 0x3CE) graphics[index] = data;
  }

  std::uint8_t ReadPort8(std::uint16_t port) override {
    const std::uint8_t value = port == 0x3CC ? miscOutput : 0xFF;
    log.push_back({PortAccess::kRead8, port, value});
    return value;
  }

  std::uint16_t CharacterHeight() override { return height; }

  std::uint8_t ReadFont(std::uint32_t offset) override {
    ++fontAccesses;
    if (!PlaneTwoOpen() || offset >= kPlaneBytes) {
      ++strayFontAccesses;
      return 0xFF;
    }
    return plane2[offset];
  }

  void WriteFont(std::uint32_t offset, std::uint8_t value) override {
    ++fontAccesses;
    if (!PlaneTwoOpen() || offset >= kPlaneBytes) {
      ++strayFontAccesses;
      return;
    }
    plane2[offset] = value;
  }

  std::optional<std::uint8_t> modeControl = 0x0C;  // text, blink, line graphics
  std::uint8_t miscOutput;
  std::uint16_t height;
  std::array<std::uint8_t, 256> sequencer{};
  std::array<std::uint8_t, 256> graphics{};
  std::vector<std::uint8_t> plane2 = std::vector<std::uint8_t>(kPlaneBytes);
  std::vector<PortAccess> log;
  int fontAccesses = 0;
  int strayFontAccesses = 0;
};

}  // namespace zelt::test
