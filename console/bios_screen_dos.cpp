// The video BIOS calls of console/bios_screen.h.
#include "console/bios_screen.h"

#include "dos/dos.h"

namespace zelt::bios {
namespace {

constexpr std::uint16_t kBiosData = 0x40;
constexpr std::uint16_t kRowsOffset = 0x84;
constexpr std::uint16_t kColumnsOffset = 0x4A;

// The default bx of 0 selects display page 0 in BH for the cursor calls.
dos::Registers Video(std::uint32_t ax, std::uint32_t bx = 0, std::uint32_t cx = 0,
                     std::uint32_t dx = 0) {
  dos::Registers r;
  r.eax = ax;
  r.ebx = bx;
  r.ecx = cx;
  r.edx = dx;
  dos::Interrupt(0x10, r);
  return r;
}

}  // namespace

std::uint8_t RowsByte() { return dos::FarByte(kBiosData, kRowsOffset); }

void SetRowsByte(std::uint8_t value) { dos::CopyToFar(kBiosData, kRowsOffset, &value, 1); }

std::uint8_t Columns() { return dos::FarByte(kBiosData, kColumnsOffset); }

// The BIOS returns the row in DH and the column in DL; the cast keeps just DX.
std::uint16_t GetCursor() { return static_cast<std::uint16_t>(Video(0x0300).edx); }

void SetCursor(std::uint16_t position) { Video(0x0200, 0, 0, position); }

void ClearRect(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
               std::uint8_t attribute) {
  // A line count of 0 makes the BIOS blank the whole rectangle. ScrollRect takes top before left,
  // the reverse of the order here.
  ScrollRect(top, left, bottom, right, 0, attribute);
}

void ScrollRect(std::uint8_t top, std::uint8_t left, std::uint8_t bottom, std::uint8_t right,
                std::uint8_t lines, std::uint8_t attribute) {
  // AL holds the line count, BH the attribute, CX the top left corner and DX the bottom right one,
  // rows in the high bytes.
  Video(0x0600u | lines, static_cast<std::uint32_t>(attribute) << 8,
        static_cast<std::uint32_t>(top) << 8 | left,
        static_cast<std::uint32_t>(bottom) << 8 | right);
}

void SetCursorHidden(bool hidden) {
  const std::uint32_t shape = Video(0x0300).ecx & 0xFFFF;
  // CH holds the start line, so its bit 5 is 0x2000 of CX: 0607 becomes 2607 when hidden, and
  // showing restores 0607.
  const std::uint32_t start = hidden ? (shape | 0x2000) : (shape & ~0x2000u);
  Video(0x0100, 0, start);
}

}  // namespace zelt::bios
