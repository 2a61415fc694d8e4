#include "packer/far_packed.h"

#include "codecs/limits.h"
#include "codecs/method.h"

namespace zelt {
namespace {

// The most an encoder hands on before it knows that a block does not pack: it stops once the
// bytes reach the block's length, and the stage holds less than kStage + kRoom.
constexpr std::size_t kFarBytes = kMaxCodecBlock + PackedDrain::kStage + PackedDrain::kRoom;

void TakeIntoFar(void* context, const std::uint8_t* bytes, std::size_t n) {
  auto& far = *static_cast<FarPacked*>(context);
  // Bytes past kFarBytes would belong to a block that is stored anyway; they are never kept.
  if (n > kFarBytes - far.length) n = kFarBytes - far.length;
  if (n == 0) return;
  far.store.Write(far.at + static_cast<std::uint32_t>(far.length), bytes, n);
  far.length += n;
}

}  // namespace

FarPacked::FarPacked() : drain{TakeIntoFar, this, {}}, at(store.Append(kFarBytes)) {}

std::uint16_t EncodeToFar(FarPacked& far, std::string_view descriptor, const std::uint8_t* source,
                          std::uint16_t n, LzEncoderMemory& memory) {
  far.length = 0;
  return EncodeBlock(descriptor, source, far.drain, n, memory);
}

bool WriteFarDataBlock(EntryWriter& writer, std::string_view method, const std::uint8_t* plain,
                       std::uint16_t n, FarPacked& far, std::uint16_t p) {
  if (!BlockIsPacked(method, n, p)) return WriteStoredBlock(writer, plain, n);
  if (!WritePackedBlockHead(writer, method, n, p)) return false;
  for (std::size_t done = 0; done < p;) {
    std::size_t piece = p - done;
    if (piece > sizeof far.drain.stage) piece = sizeof far.drain.stage;
    far.store.Read(far.at + static_cast<std::uint32_t>(done), far.drain.stage, piece);
    if (!writer.sink->Write(far.drain.stage, piece)) return false;
    done += piece;
  }
  return true;
}

}  // namespace zelt
