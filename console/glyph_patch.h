// Redraws the Polish letters of code page 852 into a VGA adapter's text font.
#pragma once
#include <cstdint>

namespace zelt {

// The adapter as the patch sees it. On a host without one the text-mode test reports none.
struct VideoAdapter {
  virtual ~VideoAdapter() = default;
  // The attribute controller's mode control register (10h) read through the video BIOS;
  // empty when there is no adapter.
  virtual bool ReadModeControl(std::uint8_t& value) = 0;
  virtual void WritePort16(std::uint16_t port, std::uint16_t value) = 0;
  virtual std::uint8_t ReadPort8(std::uint16_t port) = 0;
  virtual std::uint16_t CharacterHeight() = 0;
  // Plane 2 as mapped at A000h while it is open for the processor.
  virtual std::uint8_t ReadFont(std::uint32_t offset) = 0;
  virtual void WriteFont(std::uint32_t offset, std::uint8_t value) = 0;
};

// The host's adapter: none on POSIX.
void PatchPolishGlyphs(VideoAdapter& adapter);

}  // namespace zelt
