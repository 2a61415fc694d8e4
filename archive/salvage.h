// The scan of the repair command: what can be saved of a damaged or cut-off archive, found by
// looking at the bytes themselves, as no other reader does (the others find an archive through
// its trailer alone).
//
// The start is the one the trailer names when the trailer is sound; otherwise the first start
// magic whose label is followed by a record (or by the end mark and the trailer's magic), or,
// when none is, the first start magic whose label can be read. What stands before it is the stub.
//
// A record is whole when everything about it that the format fixes agrees:
//  - its name is 1 to 255 bytes without a control character (as every stored name is), its body
//    length is not negative, and the body lies inside the entry area (in front of a sound
//    trailer, else inside the file);
//  - the body begins with the empty reserved string and the type tag "Archive" or "Comment";
//  - a directory ("Archive", the name ending in '\'): its field list ends exactly at the body's end;
//  - a file ("Archive"): the field list can be read and has a "Size" of 4 bytes; without "Comp"
//    the Size stored bytes end exactly at the body's end; with "Comp" 00 and a "Block" that is
//    not 0, the DataBlocks follow the entry reader's rules with methods this system knows (stored,
//    LZ, RLE, and the one-byte form after a full descriptor), add up to Size, the last of them
//    ends exactly at the body's end, and every packed block decodes without a complaint;
//  - the comment ("Comment"): the field list can be read, has a "Size" of 2 bytes that is not 0
//    and no "Comp", and the text ends exactly at the body's end.
// A record that is whole in all but its decoding is left out, its bytes passed with it. A file
// entry whose body runs past the end of the file and whose parts are whole up to there is cut
// off: its whole blocks (the stored bytes there are, for a stored one) make a shorter entry.
// Everything else is passed over byte by byte to the next position where a record starts.
//
// Each step does work in proportion to the bytes it passes, except the checks of records that
// turn out not to be whole; their work comes out of a budget of a few times the size of the file,
// and once it is spent a record needing more work than is left is not looked for. So the scan is
// linear in the size of the archive whatever its bytes; an archive that wastes the budget has to
// be made for it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archive/byte_sink.h"
#include "archive/byte_source.h"

namespace zelt {

enum class SalvageKind {
  kEntry,        // a whole record: copied byte for byte
  kShortened,    // a file entry cut off by the end of the file: its whole blocks
  kUndecodable,  // whole in framing, but a block does not decode: left out
  kSkipped,      // bytes passed over
};

struct SalvageItem {
  SalvageKind kind = SalvageKind::kSkipped;
  std::int64_t start = 0;  // the bytes of the old archive it stands for: [start, end)
  std::int64_t end = 0;
  std::string name;     // a record's stored name
  bool isFile = false;  // an "Archive" entry that is not a directory
  // A shortened entry: its "Size" and the bytes its whole blocks restore (the new "Size"), the
  // body's offset, the offset of the Size value and the end of the last whole block.
  std::uint32_t size = 0;
  std::uint32_t restored = 0;
  std::int64_t bodyOffset = 0;
  std::int64_t sizeOffset = 0;
  std::int64_t keptEnd = 0;
};

// Decodes the DataBlocks between two offsets of the source, whose frames were found whole and
// restore `bytes` in all, through the two work buffers (without `packed`, each block is decoded
// straight from the source); true when every packed block decodes.
// The scan's own check, one block after another.
bool DecodeDataBlocks(ByteSource& source, std::int64_t from, std::int64_t end, std::uint32_t bytes,
                      std::uint8_t* plain, std::uint8_t* packed);
// Another way to make the same check (the packer decodes on its threads): `decode` is called
// with `context`, the object of that way, in front of DecodeDataBlocks' parameters. Without a
// `decode`, the scan makes its own check.
struct DataBlocksCheck {
  bool (*decode)(void* context, ByteSource& source, std::int64_t from, std::int64_t end,
                 std::uint32_t bytes, std::uint8_t* plain, std::uint8_t* packed) = nullptr;
  void* context = nullptr;
};

struct SalvageScan {
  ByteSource* source = nullptr;
  DataBlocksCheck decodeBlocks;
  std::uint8_t* plain = nullptr;   // two work buffers of kMaxCodecBlock bytes
  std::uint8_t* packed = nullptr;  // may be null: see DecodeDataBlocks
  std::int64_t fileSize = 0;
  std::int32_t start = 0;  // the start magic's offset: the stub's length
  std::string label;
  std::int64_t entriesStart = 0;  // right after the label
  bool trailerSound = false;      // the trailer names this start
  std::int64_t areaEnd = 0;       // the sound trailer's position, else the end of the file
  std::int64_t position = 0;      // where the scan goes on
  std::int64_t budget = 0;        // work left for checks of records that are not whole
  bool ended = false;
  bool hasPending = false;  // a record found at the end of a stretch passed over
  SalvageItem pending;
  std::vector<std::uint8_t> window;  // bytes looked at during the byte-by-byte scan
};

// Finds the start of the archive in the source, reads its label and leaves the scan on the first
// record. False when the source holds no start magic with a label that can be read.
bool BeginSalvage(SalvageScan& scan, ByteSource& source, std::uint8_t* plain, std::uint8_t* packed,
                  DataBlocksCheck decodeBlocks = {});

// The next thing found, in the order of the archive; false once the entry area is done.
bool NextSalvaged(SalvageScan& scan, SalvageItem& item);

// The stub, the start magic and the label of the new archive.
bool WriteSalvageStart(SalvageScan& scan, ByteSink& sink);
// A whole record as it stands, or a shortened entry (with its new body length and Size).
bool WriteSalvaged(SalvageScan& scan, const SalvageItem& item, ByteSink& sink);

}  // namespace zelt
