// A coded block's packed bytes kept beyond the data segment, for a program whose data segment
// has room for one block buffer only (kOneBlockBuffer, fs/platform.h): the encoder hands them on
// through the drain's stage into far memory, and the writer sends them to the archive through
// the same stage.
#pragma once
#include <cstdint>
#include <string_view>

#include "archive/entry_writer.h"
#include "codecs/lz.h"
#include "codecs/packed_output.h"
#include "fs/far_store.h"

namespace zelt {

struct FarPacked {
  FarPacked();
  PackedDrain drain;
  FarStore store;
  std::uint32_t at = 0;    // where the block's bytes start in the store
  std::size_t length = 0;  // bytes handed on for the block being coded
};

// Codes source[0..n) under the method descriptor, its packed bytes into far memory; the result
// as EncodeBlock's (codecs/method.h).
std::uint16_t EncodeToFar(FarPacked& far, std::string_view descriptor, const std::uint8_t* source,
                          std::uint16_t n, LzEncoderMemory& memory);
// WriteDataBlock (archive/entry_writer.h) for a block whose p packed bytes are in `far`.
bool WriteFarDataBlock(EntryWriter& writer, std::string_view method, const std::uint8_t* plain,
                       std::uint16_t n, FarPacked& far, std::uint16_t p);

}  // namespace zelt
