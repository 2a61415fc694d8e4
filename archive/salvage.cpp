#include "archive/salvage.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

#include "archive/entry_reader.h"
#include "archive/entry_writer.h"
#include "archive/layout.h"
#include "archive/record_stream.h"
#include "codecs/limits.h"
#include "codecs/method.h"
#include "fs/platform.h"

namespace zelt {
namespace {

static_assert(kTypeArchive.size() == 7 && kTypeComment.size() == 7);
// The empty reserved string and a type tag of 7 characters.
constexpr std::size_t kBodyHead = 1 + 1 + 7;
// What the byte-by-byte scan needs in memory ahead of a position to tell whether a record may
// start there: the name's length byte, the longest name, the body length and the body's head.
constexpr std::size_t kRecordHead = 1 + kMaxStoredName + 4 + kBodyHead;
// Where the data segment holds one block buffer, a small window: every step overlaps the next by
// a whole record head, so what is found does not depend on the step.
constexpr std::size_t kWindowStep = kOneBlockBuffer ? std::size_t{4} << 10 : std::size_t{64} << 10;

// Checks of records that are not whole may do this much work (bytes read, frames walked) per
// byte of the archive, plus a floor for small archives.
constexpr std::int64_t kBudgetPerByte = 4;
constexpr std::int64_t kBudgetFloor = std::int64_t{64} << 10;

std::uint16_t U16(const std::uint8_t* b) { return static_cast<std::uint16_t>(b[0] | (b[1] << 8)); }
std::uint32_t U32(const std::uint8_t* b) {
  return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
         (std::uint32_t{b[3]} << 24);
}

bool ReadAt(ByteSource& source, std::int64_t at, void* destination, std::size_t n) {
  source.Seek(at);
  return source.Read(destination, n) == n;
}

// Whether the `available` bytes at `at` can begin a record: a name, a body length, the empty
// reserved string and a type tag this system writes.
bool LooksLikeRecord(const std::uint8_t* at, std::size_t available) {
  const std::size_t nameLength = at[0];
  if (nameLength == 0 || 1 + nameLength + 4 + kBodyHead > available) return false;
  const std::uint8_t* body = at + 1 + nameLength + 4;
  if (body[0] != 0 || body[1] != 7) return false;
  const std::string_view type(reinterpret_cast<const char*>(body + 2), 7);
  return type == kTypeArchive || type == kTypeComment;
}

// The packer stores no name with a control character. So a name shorter than 32 bytes can be
// neither part of a longer name that begins before its length byte (that byte is a control
// character) nor hold a shorter one (that would need a control character for its length): where
// the scan finds a record after damage, its name is the record's own.
bool NameCanBeStored(const std::uint8_t* name, std::size_t length) {
  return std::none_of(name, name + length, [](std::uint8_t c) { return c < 0x20 || c == 0x7F; });
}

enum class Verdict { kNone, kWhole, kUndecodable, kCut };

struct Candidate {
  Verdict verdict = Verdict::kNone;
  SalvageItem item;
};

enum class Framing { kWhole, kCut, kBroken };

struct BlockRun {
  Framing framing = Framing::kBroken;
  std::int64_t end = 0;        // the end of the last whole block
  std::uint32_t restored = 0;  // the bytes the whole blocks restore
};

// Walks the frames of a payload's DataBlocks from `position` without reading their data or
// decoding: the rules of the entry reader, and only methods this system knows. A frame that
// runs past `limit` is the cut when `limit` is the end of the file, else the payload is broken.
BlockRun WalkBlockFrames(SalvageScan& scan, std::int64_t position, std::int64_t limit,
                         bool limitIsCut, std::uint32_t size, std::int64_t& work) {
  ByteSource& source = *scan.source;
  std::uint32_t remaining = size;
  bool fullDescriptorSeen = false;
  const BlockRun broken;
  const auto cut = [&] {
    return limitIsCut ? BlockRun{Framing::kCut, position, size - remaining} : broken;
  };
  std::uint8_t frame[1 + kMaxDescriptor + 4];
  while (remaining > 0) {
    if (work > scan.budget) return broken;
    if (position + 1 > limit) return cut();
    if (!ReadAt(source, position, frame, 1)) return broken;
    const std::size_t length = frame[0];
    if (length > kMaxDescriptor) return broken;
    const bool packed = length != 0;
    std::size_t head = 1 + length + 2 + (packed ? 2 : 0);
    work += static_cast<std::int64_t>(head);
    if (position + static_cast<std::int64_t>(head) > limit) return cut();
    if (source.Read(frame + 1, head - 1) != head - 1) return broken;
    if (length == 1 && frame[1] == 0) {
      if (!fullDescriptorSeen) return broken;  // the one-byte form never comes first
    } else if (packed) {
      std::uint8_t level = 0;
      const std::string_view descriptor(reinterpret_cast<const char*>(frame + 1), length);
      if (DecoderFor(descriptor, level) == BlockMethod::kUnknown) return broken;
      fullDescriptorSeen = true;
    }
    const std::uint16_t n = U16(frame + 1 + length);
    if (n == 0 || n > remaining || n > kMaxCodecBlock) return broken;
    const std::size_t data = packed ? U16(frame + 1 + length + 2) : n;
    if (data > kMaxCodecBlock) return broken;
    if (position + static_cast<std::int64_t>(head + data) > limit) return cut();
    position += static_cast<std::int64_t>(head + data);
    remaining -= n;
  }
  return {Framing::kWhole, position, size};
}

// Decodes the blocks between the two offsets, whose frames were found whole, as a restore does.
bool BlocksDecode(SalvageScan& scan, std::int64_t from, std::int64_t end, std::uint32_t bytes) {
  const DataBlocksCheck& check = scan.decodeBlocks;
  if (check.decode == nullptr)
    return DecodeDataBlocks(*scan.source, from, end, bytes, scan.plain, scan.packed);
  return check.decode(check.context, *scan.source, from, end, bytes, scan.plain, scan.packed);
}

// What the payload of a file entry makes of the candidate.
Verdict JudgeFilePayload(SalvageScan& scan, const Entry& entry, const FileEntryFields& fields,
                         bool cut, SalvageItem& item, std::int64_t& work) {
  const std::int64_t bodyEnd = item.end;
  if (fields.comp.empty()) {
    // Stored bytes: whole when the body holds exactly them; cut, the bytes there are.
    if (fields.payloadOffset + std::int64_t{fields.size} != bodyEnd) return Verdict::kNone;
    if (!cut) return Verdict::kWhole;
    item.end = item.keptEnd = scan.fileSize;
    item.restored = static_cast<std::uint32_t>(scan.fileSize - fields.payloadOffset);
    return item.restored == 0 ? Verdict::kNone : Verdict::kCut;
  }
  if (fields.comp != kCompBlocks || fields.blockSize == 0) return Verdict::kNone;
  const BlockRun run =
      WalkBlockFrames(scan, fields.payloadOffset, entry.bodyEnd, cut, fields.size, work);
  switch (run.framing) {
    case Framing::kBroken:
      return Verdict::kNone;
    case Framing::kWhole:
      // Blocks that end before a cut body contradict its length.
      if (cut || run.end != bodyEnd) return Verdict::kNone;
      return BlocksDecode(scan, fields.payloadOffset, bodyEnd, fields.size) ? Verdict::kWhole
                                                                            : Verdict::kUndecodable;
    case Framing::kCut:
      if (run.restored == 0) return Verdict::kNone;
      item.end = scan.fileSize;  // the rest of the file is this entry's
      if (!BlocksDecode(scan, fields.payloadOffset, run.end, run.restored))
        return Verdict::kUndecodable;
      item.keptEnd = run.end;
      item.restored = run.restored;
      return Verdict::kCut;
  }
  return Verdict::kNone;
}

// What stands at `at`. `head`, when given, holds the `available` bytes from `at` on.
Candidate Examine(SalvageScan& scan, std::int64_t at, const std::uint8_t* head,
                  std::size_t available) {
  ByteSource& source = *scan.source;
  std::uint8_t own[kRecordHead];
  if (head == nullptr) {
    // The name's length first, then exactly the rest of the record's head.
    if (at >= scan.areaEnd || !ReadAt(source, at, own, 1)) return {};
    available = std::min<std::size_t>(1 + own[0] + 4 + kBodyHead,
                                      static_cast<std::size_t>(scan.areaEnd - at));
    if (source.Read(own + 1, available - 1) != available - 1) return {};
    head = own;
  }
  if (!LooksLikeRecord(head, available) || !NameCanBeStored(head + 1, head[0]) || scan.budget <= 0)
    return {};
  const std::size_t nameLength = head[0];
  const auto length = static_cast<std::int32_t>(U32(head + 1 + nameLength));
  Entry entry;
  entry.start = at;
  entry.bodyOffset = at + 1 + static_cast<std::int64_t>(nameLength) + 4;
  if (length < static_cast<std::int32_t>(kBodyHead)) return {};
  entry.bodyLength = static_cast<std::uint32_t>(length);
  const std::int64_t bodyEnd = entry.bodyOffset + length;
  // A body past the entry area is a cut only where the area ends with the file.
  const bool cut = bodyEnd > scan.areaEnd;
  entry.bodyEnd = cut ? scan.areaEnd : bodyEnd;
  entry.name.assign(reinterpret_cast<const char*>(head + 1), nameLength);
  entry.type.assign(reinterpret_cast<const char*>(head + 1 + nameLength + 4 + 2), 7);
  entry.fieldsOffset = entry.bodyOffset + static_cast<std::int64_t>(kBodyHead);

  Candidate found;
  SalvageItem& item = found.item;
  item.start = at;
  item.end = bodyEnd;
  item.name = entry.name;
  item.bodyOffset = entry.bodyOffset;
  std::int64_t work = static_cast<std::int64_t>(1 + nameLength + 4 + kBodyHead);
  EntryReader reader;
  reader.source = &source;
  if (cut && (scan.trailerSound || entry.type != kTypeArchive || entry.name.back() == '\\')) {
    found.verdict = Verdict::kNone;
  } else if (entry.type == kTypeComment) {
    std::string text;
    const bool whole =
        ReadComment(reader, entry, text) == CommentResult::kText && source.Position() == bodyEnd;
    work += source.Position() - entry.fieldsOffset;
    found.verdict = whole ? Verdict::kWhole : Verdict::kNone;
  } else {
    const FileEntryFields fields = ReadFileEntryFields(reader, entry);
    work += source.Position() - entry.fieldsOffset;
    if (fields.damaged) {
      found.verdict = Verdict::kNone;
    } else if (entry.name.back() == '\\') {
      found.verdict = fields.payloadOffset == bodyEnd ? Verdict::kWhole : Verdict::kNone;
    } else if (fields.size != kNoSize) {
      item.isFile = true;
      item.size = fields.size;
      item.sizeOffset = fields.sizeOffset;
      found.verdict = JudgeFilePayload(scan, entry, fields, cut, item, work);
    }
  }
  if (found.verdict == Verdict::kNone) {
    scan.budget -= work;
    return {};
  }
  item.kind = found.verdict == Verdict::kWhole ? SalvageKind::kEntry
              : found.verdict == Verdict::kCut ? SalvageKind::kShortened
                                               : SalvageKind::kUndecodable;
  return found;
}

// Where the record at `at` says the next one starts, when its name and body length can be read.
std::int64_t ClaimedEnd(SalvageScan& scan, std::int64_t at) {
  std::uint8_t head[1 + kMaxStoredName + 4];
  if (!ReadAt(*scan.source, at, head, 1) || at + 1 + head[0] + 4 > scan.areaEnd ||
      scan.source->Read(head + 1, head[0] + 4u) != head[0] + 4u)
    return -1;
  const auto length = static_cast<std::int32_t>(U32(head + 1 + head[0]));
  return length < 0 ? -1 : at + 1 + head[0] + 4 + length;
}

// A name of 32 bytes or more can take in the head of a record that follows it, or hold a shorter
// head of its own, so that several heads in a row end at the one body. The scan takes the one
// that the record where it began points to, as a record whose payload broke still tells where the
// next one starts; else the last, as a name taking in bytes before a record is the likelier
// coincidence (any byte there may be a fitting length) than one of its own letters being one.
// `i` is the head found first in the window; returns the one chosen.
std::size_t ChooseHead(const std::uint8_t* window, std::size_t i, std::int64_t windowStart,
                       std::int64_t pointedTo) {
  const std::size_t body = i + 1 + window[i] + 4;
  std::size_t chosen = i;
  for (std::size_t j = i; j + 6 <= body; ++j) {
    if (window[j] != body - j - 5 || !NameCanBeStored(window + j + 1, window[j])) continue;
    if (windowStart + static_cast<std::int64_t>(j) == pointedTo) return j;
    chosen = j;
  }
  return chosen;
}

// Looks byte by byte from `from` for the next position where a record stands; returns it, or
// the end of the entry area when there is none. `pointedTo` is where the record that was not whole
// said the next one starts (-1: nowhere).
std::int64_t PassOver(SalvageScan& scan, std::int64_t from, std::int64_t pointedTo,
                      Candidate& found) {
  ByteSource& source = *scan.source;
  scan.window.resize(kWindowStep + kRecordHead);
  std::uint8_t* window = scan.window.data();
  for (std::int64_t position = from; position < scan.areaEnd;) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(
        static_cast<std::int64_t>(scan.window.size()), scan.areaEnd - position));
    source.Seek(position);
    const std::size_t got = source.Read(window, want);
    if (got == 0) break;
    const std::size_t step = got == scan.window.size() ? kWindowStep : got;
    for (std::size_t i = 0; i < step; ++i) {
      if (!LooksLikeRecord(window + i, got - i)) continue;
      found = Examine(scan, position + static_cast<std::int64_t>(i), window + i, got - i);
      if (found.verdict == Verdict::kNone) continue;
      // The heads that end at the same body share its verdict: only the name differs.
      const std::size_t head = ChooseHead(window, i, position, pointedTo);
      found.item.start = position + static_cast<std::int64_t>(head);
      found.item.name.assign(reinterpret_cast<const char*>(window + head + 1), window[head]);
      return found.item.start;
    }
    position += static_cast<std::int64_t>(step);
  }
  found = {};
  return scan.areaEnd;
}

// A sound trailer whose first byte is not the end mark: that byte is passed over too.
bool EndMarkBroken(SalvageScan& scan) {
  std::uint8_t mark = 0;
  return scan.trailerSound && (!ReadAt(*scan.source, scan.areaEnd, &mark, 1) || mark != 0);
}

SalvageItem Skipped(std::int64_t from, std::int64_t to) {
  SalvageItem item;
  item.kind = SalvageKind::kSkipped;
  item.start = from;
  item.end = to;
  return item;
}

// Takes the start magic at `at` with the label behind it; false when the label cannot be read.
bool TakeStart(SalvageScan& scan, std::int64_t at) {
  std::uint8_t length = 0;
  if (at > INT32_MAX || !ReadAt(*scan.source, at + 4, &length, 1)) return false;
  const std::int64_t labelEnd = at + 5 + length;
  if (labelEnd > scan.areaEnd) return false;
  scan.label.resize(length);
  if (scan.source->Read(scan.label.data(), length) != length) return false;
  scan.start = static_cast<std::int32_t>(at);
  scan.entriesStart = scan.position = labelEnd;
  return true;
}

// Whether a record, or the end mark and the trailer's magic, follows the label just taken. The
// record found is the scan's first item, so that it is not checked twice.
bool BeginsPlausibleArchive(SalvageScan& scan) {
  Candidate first = Examine(scan, scan.entriesStart, nullptr, 0);
  if (first.verdict != Verdict::kNone) {
    scan.pending = std::move(first.item);
    scan.hasPending = true;
    scan.position = scan.pending.end;
    return true;
  }
  std::uint8_t end[5] = {};
  const auto want =
      static_cast<std::size_t>(std::min<std::int64_t>(5, scan.fileSize - scan.entriesStart));
  return want >= 2 && ReadAt(*scan.source, scan.entriesStart, end, want) && end[0] == 0 &&
         std::memcmp(end + 1, kMagic.data(), want - 1) == 0;
}

// Without a sound trailer: the first start magic that begins a plausible archive, else the first
// one with a label that can be read.
bool FindStart(SalvageScan& scan) {
  ByteSource& source = *scan.source;
  std::vector<std::uint8_t> window(kWindowStep + kMagic.size() - 1);
  std::int64_t first = -1;
  for (std::int64_t position = 0; position + 4 <= scan.fileSize && position <= INT32_MAX;) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(window.size()), scan.fileSize - position));
    source.Seek(position);
    const std::size_t got = source.Read(window.data(), want);
    if (got < kMagic.size()) break;
    const std::size_t step = got == window.size() ? kWindowStep : got - (kMagic.size() - 1);
    for (std::size_t i = 0; i < step; ++i) {
      if (std::memcmp(window.data() + i, kMagic.data(), kMagic.size()) != 0) continue;
      const std::int64_t at = position + static_cast<std::int64_t>(i);
      if (!TakeStart(scan, at)) continue;
      if (first < 0) first = at;
      if (BeginsPlausibleArchive(scan)) return true;
    }
    position += static_cast<std::int64_t>(step);
  }
  return first >= 0 && TakeStart(scan, first);
}

bool CopyRange(SalvageScan& scan, std::int64_t from, std::int64_t to, ByteSink& sink) {
  scan.source->Seek(from);
  while (from < to) {
    const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(to - from, kMaxCodecBlock));
    if (scan.source->Read(scan.plain, chunk) != chunk || !sink.Write(scan.plain, chunk))
      return false;
    from += static_cast<std::int64_t>(chunk);
  }
  return true;
}

}  // namespace

bool DecodeDataBlocks(ByteSource& source, std::int64_t from, std::int64_t end, std::uint32_t bytes,
                      std::uint8_t* plain, std::uint8_t* packed) {
  DataBlockCursor cursor;
  cursor.position = from;
  cursor.bodyEnd = end;
  cursor.remaining = bytes;
  DataBlockFrame block;
  for (;;) {
    switch (NextDataBlock(source, cursor, block, plain, packed)) {
      case BlockStep::kEnd:
        return cursor.position == end;
      case BlockStep::kDamaged:
        return false;
      case BlockStep::kBlock:
        break;
    }
    if (block.descriptor.empty()) continue;
    const DecodeResult decoded =
        packed != nullptr ? DecodeBlock(block.descriptor, packed, block.p, plain, block.n)
                          : DecodeBlockFromSource(source, block, plain);
    if (decoded != DecodeResult::kOk) return false;
  }
}

bool BeginSalvage(SalvageScan& scan, ByteSource& source, std::uint8_t* plain, std::uint8_t* packed,
                  DataBlocksCheck decodeBlocks) {
  scan = SalvageScan{};
  scan.source = &source;
  scan.decodeBlocks = decodeBlocks;
  scan.plain = plain;
  scan.packed = packed;
  scan.fileSize = source.Size();
  scan.budget = kBudgetPerByte * scan.fileSize + kBudgetFloor;
  std::int32_t start = 0;
  if (LocateArchive(source, start) == kIsArchive) {
    scan.areaEnd = scan.fileSize - static_cast<std::int64_t>(kTrailerSize);
    scan.trailerSound = TakeStart(scan, start);
    if (scan.trailerSound) return true;
  }
  scan.areaEnd = scan.fileSize;
  return FindStart(scan);
}

bool NextSalvaged(SalvageScan& scan, SalvageItem& item) {
  if (scan.hasPending) {
    item = std::move(scan.pending);
    scan.hasPending = false;
    return true;
  }
  if (scan.ended) return false;
  const std::int64_t from = scan.position;
  if (from >= scan.areaEnd) {
    scan.ended = true;
    if (!EndMarkBroken(scan)) return false;
    item = Skipped(scan.areaEnd, scan.areaEnd + 1);
    return true;
  }
  Candidate found = Examine(scan, from, nullptr, 0);
  if (found.verdict != Verdict::kNone) {
    item = std::move(found.item);
    scan.position = item.end;
    return true;
  }
  const std::int64_t to = PassOver(scan, from + 1, ClaimedEnd(scan, from), found);
  item = Skipped(from, to);
  if (found.verdict != Verdict::kNone) {
    scan.pending = std::move(found.item);
    scan.hasPending = true;
    scan.position = scan.pending.end;
  } else {
    scan.position = to;
    scan.ended = true;
    if (EndMarkBroken(scan)) item.end += 1;
  }
  return true;
}

bool WriteSalvageStart(SalvageScan& scan, ByteSink& sink) {
  return CopyRange(scan, 0, scan.start, sink) && WriteArchiveStart(sink, scan.label);
}

bool WriteSalvaged(SalvageScan& scan, const SalvageItem& item, ByteSink& sink) {
  switch (item.kind) {
    case SalvageKind::kEntry:
      return CopyRange(scan, item.start, item.end, sink);
    case SalvageKind::kShortened: {
      const std::uint32_t restored = item.restored;
      const std::uint8_t size[4] = {
          static_cast<std::uint8_t>(restored), static_cast<std::uint8_t>(restored >> 8),
          static_cast<std::uint8_t>(restored >> 16), static_cast<std::uint8_t>(restored >> 24)};
      return WriteEntryHeader(sink, item.name,
                              static_cast<std::uint32_t>(item.keptEnd - item.bodyOffset)) &&
             CopyRange(scan, item.bodyOffset, item.sizeOffset, sink) && sink.Write(size, 4) &&
             CopyRange(scan, item.sizeOffset + 4, item.keptEnd, sink);
    }
    case SalvageKind::kUndecodable:
    case SalvageKind::kSkipped:
      break;
  }
  return false;
}

}  // namespace zelt
