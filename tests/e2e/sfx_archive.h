// Self-extracting archives built byte by byte for the stub's tests: the built stub, then an
// archive whose trailer names the stub's length.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/archive_bytes.h"
#include "tests/e2e/harness.h"

namespace zelt::e2e::sfx {

// 1999-06-15 12:30:00 as a DOS packed date-time.
constexpr std::uint32_t kExampleTime = 0x26CF63C0;

inline std::string StubBinary() { return ProgramFile("zeltsfx"); }

inline std::string StubBytes() {
  std::ifstream in(StubBinary(), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A record: the name, the body length, and a body made of the empty reserved string, the type
// tag and `rest` (fields, terminator, payload).
inline std::string Record(std::string_view name, std::string_view type, std::string_view rest) {
  return Entry(name, type, rest);
}

// The same record with another body length.
inline std::string WithBodyLength(std::string record, std::uint32_t length) {
  const std::size_t at = 1 + static_cast<std::uint8_t>(record[0]);
  record.replace(at, 4, U32(length));
  return record;
}

inline std::string DirEntry(std::string_view name) {
  return Record(name, "Archive", std::string(1, '\0'));
}

// A file stored without packing.
inline std::string StoredFile(std::string_view name, std::string_view contents,
                              std::uint8_t attributes = 0x20, std::uint32_t time = kExampleTime) {
  return Record(name, "Archive",
                Field("Size", U32(static_cast<std::uint32_t>(contents.size()))) +
                    Field("MsAttr", std::string(1, static_cast<char>(attributes))) +
                    Field("MsTime", U32(time)) + '\0' + std::string(contents));
}

// One DataBlock: a stored one when the descriptor is empty, else a packed one.
inline std::string Block(std::string_view descriptor, std::uint16_t n, std::string_view data) {
  std::string block = Counted(descriptor) + U16(n);
  if (!descriptor.empty()) block += U16(static_cast<std::uint16_t>(data.size()));
  return block + std::string(data);
}

// A file whose payload is a sequence of DataBlocks ("Comp" 00).
inline std::string BlockFile(std::string_view name, std::uint32_t size, std::string_view blocks,
                             std::uint16_t blockSize = 16384) {
  return Record(name, "Archive",
                Field("Size", U32(size)) + Field("MsTime", U32(kExampleTime)) +
                    Field("Comp", std::string(1, '\0')) + Field("Block", U16(blockSize)) + '\0' +
                    std::string(blocks));
}

inline std::string Comment(std::string_view text, std::string_view extraFields = "") {
  return Record("Comment", "Comment",
                Field("Size", U16(static_cast<std::uint16_t>(text.size()))) +
                    std::string(extraFields) + '\0' + std::string(text));
}

inline std::string Lz() { return kLz0; }
inline std::string Rle() { return kRle; }

// The archive part: start magic, label, entries, trailer naming the stub's length.
inline std::string ArchivePart(std::size_t stubLength, std::string_view label,
                               const std::vector<std::string>& entries) {
  std::string archive = "Zelm" + Counted(label);
  for (const std::string& e : entries) archive += e;
  return archive + '\0' + "Zelm" + U32(static_cast<std::uint32_t>(stubLength));
}

// Writes the built stub followed by the archive as an executable file in the sandbox.
inline void WriteSelfExtractor(const Sandbox& box, const std::string& relative,
                               std::string_view label, const std::vector<std::string>& entries) {
  const std::string stub = StubBytes();
  box.WriteFile(relative, stub + ArchivePart(stub.size(), label, entries), 0, 0755);
}

// The stub's first two lines for a program file named `stem`.exe.
inline std::string Banner(const std::string& stem) {
  return "\n" + stem + " - samorozpakowująca się paczka\n  programu Zelt  *  wersja 2.3\n";
}

inline const std::string kHint =
    "\nJeśli uruchomisz ten program z parametrem \"x\",\n"
    "to paczka zostanie rozpakowana do bieżącego katalogu\n";

// Temporary output files left behind in a directory of the sandbox.
inline std::vector<std::string> LeftoverTemporaries(const Sandbox& box, const std::string& dir) {
  std::vector<std::string> found;
  for (const std::string& name : box.List(dir))
    if (name.rfind(".zelt-", 0) == 0) found.push_back(name);
  return found;
}

}  // namespace zelt::e2e::sfx
