// Far blocks from DOS (int 21h, 48h). DOS gives a program all free memory when it starts; the
// first request gives back what lies beyond the data segment (int 21h, 4Ah), so that DOS has
// something to hand out.
#include "fs/far_memory.h"

#include "dos/dos.h"

namespace zelt {
namespace {

constexpr std::uint32_t kDataSegmentParagraphs = 0x1000;

bool ShrinkProgramBlock() {
  static bool done = false;
  if (done) return true;
  dos::Registers r;
  r.eax = 0x4A00;
  r.es = dos::ProgramPrefix();
  r.ebx = dos::DataSegment() - dos::ProgramPrefix() + kDataSegmentParagraphs;
  dos::Int21(r);
  done = !r.carry;
  return done;
}

}  // namespace

std::uint16_t AllocateFarBlock(std::uint32_t bytes) {
  if (bytes == 0 || bytes > 0x10000 || !ShrinkProgramBlock()) return 0;
  dos::Registers r;
  r.eax = 0x4800;
  r.ebx = (bytes + 15) >> 4;
  dos::Int21(r);
  return r.carry ? 0 : static_cast<std::uint16_t>(r.eax);
}

void FreeFarBlock(std::uint16_t segment) {
  if (segment == 0) return;
  dos::Registers r;
  r.eax = 0x4900;
  r.es = segment;
  dos::Int21(r);
}

}  // namespace zelt
