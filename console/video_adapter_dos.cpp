// The VGA adapter itself for the glyph patch: its ports, font plane 2 at A000h while the patch
// has it open, and the character height in the BIOS data area.
#include "console/host_video_adapter.h"
#include "dos/dos.h"

namespace zelt {
namespace {

constexpr std::uint16_t kFontSegment = 0xA000;

struct BiosVga final : VideoAdapter {
  bool ReadModeControl(std::uint8_t& value) override {
    // Only a VGA BIOS knows the display combination function (1A00h), and only a VGA has the
    // registers the patch writes; anything else is left alone.
    dos::Registers combination;
    combination.eax = 0x1A00;
    dos::Interrupt(0x10, combination);
    if ((combination.eax & 0xFF) != 0x1A) return false;
    dos::Registers palette;
    palette.eax = 0x1007;  // read one attribute controller register
    palette.ebx = 0x10;    // mode control
    dos::Interrupt(0x10, palette);
    value = static_cast<std::uint8_t>(palette.ebx >> 8);
    return true;
  }
  void WritePort16(std::uint16_t port, std::uint16_t value) override {
    asm volatile("outw %w0, %w1" : : "a"(value), "Nd"(port));
  }
  std::uint8_t ReadPort8(std::uint16_t port) override {
    std::uint8_t value;
    asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
    return value;
  }
  std::uint16_t CharacterHeight() override {
    std::uint16_t h = 0;
    dos::CopyFromFar(0x40, 0x85, &h, sizeof h);
    return h;
  }
  std::uint8_t ReadFont(std::uint32_t offset) override {
    return dos::FarByte(kFontSegment, static_cast<std::uint16_t>(offset));
  }
  void WriteFont(std::uint32_t offset, std::uint8_t value) override {
    dos::CopyToFar(kFontSegment, static_cast<std::uint16_t>(offset), &value, 1);
  }
};

}  // namespace

VideoAdapter& HostVideoAdapter() {
  static BiosVga adapter;
  return adapter;
}

}  // namespace zelt
