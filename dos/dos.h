// The DOS services as the host layer and the runtime call them: one interrupt with the
// registers in a record, and copies between the data segment and any other segment.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zelt::dos {

struct Registers {
  std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0;
  std::uint16_t ds = 0, es = 0;  // 0: the data segment
  bool carry = false;            // in: set before the call (long-name services); out: failed
  bool zero = false;             // out: the zero flag (a key waits, for int 16h)
};

// A block of conventional memory outside the data segment, from DOS (int 21h 48h): its
// segment, or 0 when DOS has no block of that many 16-byte paragraphs.
std::uint16_t AllocateParagraphs(std::uint16_t paragraphs);

// A near pointer as DOS takes it in DX, SI or DI: its offset in the data segment.
inline std::uint32_t Near(const void* p) { return reinterpret_cast<std::uint32_t>(p); }

// int 21h for a long-name service (71xxh) with the carry set before the call, so that a DOS
// without the service comes back with it still set. True when the service exists (it may still
// have failed: see carry); false when AX says 7100h, the service is missing.
bool LongNameCall(Registers& r);

// int 21h on the name in DS:DX with the other registers of `r`: the long-name function where DOS
// has it, else the classic one. Returns the DOS error code, 0 on success.
int NameCall(std::uint16_t longFunction, std::uint16_t classicFunction, const char* name,
             Registers& r);
// The attribute byte of a name (directories included); the DOS error code, 0 on success.
int AttributesOf(const char* name, std::uint8_t& attributes);
// Makes a directory; the DOS error code, 0 on success.
int MakeDirectory(const char* name);

// int 21h. DS and ES are the data segment unless given; the carry flag comes back.
void Int21(Registers& r);
// Any other interrupt, with the data segment in DS and ES.
void Interrupt(std::uint8_t number, Registers& r);

// The segment of the data (and stack) and of the program prefix.
std::uint16_t DataSegment();
std::uint16_t ProgramPrefix();

// Copies between a far place and the data segment. The checked build (ZELT_DOS_CHECKED) stops
// the program, exit code 250, on a range that runs past the end of either segment, which a real
// 386 would fault on and DOSBox passes over.
void CopyFromFar(std::uint16_t segment, std::uint16_t offset, void* destination, std::size_t n);
void CopyToFar(std::uint16_t segment, std::uint16_t offset, const void* source, std::size_t n);
std::uint8_t FarByte(std::uint16_t segment, std::uint16_t offset);
std::uint32_t FarLong(std::uint16_t segment, std::uint16_t offset);  // with interrupts off

// Ends the program, exit code 250, after saying which range ran past a segment's end.
[[noreturn]] void SegmentOverrun(std::uint32_t offset, std::size_t n);

// The checked build's test of a range at an offset of a segment; nothing otherwise.
inline void CheckSegmentRange([[maybe_unused]] std::uint32_t offset,
                              [[maybe_unused]] std::size_t n) {
#ifdef ZELT_DOS_CHECKED
  if (offset > 0x10000 || n > 0x10000 - offset) SegmentOverrun(offset, n);
#endif
}

}  // namespace zelt::dos
