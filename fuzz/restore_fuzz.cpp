// libFuzzer target for the restore routine, on untrusted archive bytes in memory restored into a
// file tree in memory (fuzz/memory_tree.h). The first two bytes choose the settings (stored
// paths or names alone, /a, the stub's read-only rule, testing, a disk that fails) and what
// stands in the destination before the run (links out of it, files old and new, a file or a
// directory where the other is wanted, names that fail); the rest is the archive. Each entry
// restored must leave everything outside the destination as it was and no temporary file
// behind, and must tell the reporter of exactly the lines its outcome has; a file said to be
// restored holds the entry's bytes and time.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "archive/byte_sink.h"
#include "archive/byte_source.h"
#include "archive/entry_reader.h"
#include "archive/layout.h"
#include "archive/record_stream.h"
#include "codecs/limits.h"
#include "fs/path_parts.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/memory_tree.h"
#include "restore/restore_entry.h"

using zelt::fuzz::Check;
using zelt::fuzz::MemoryNode;
using zelt::fuzz::MemoryTree;

namespace zelt {
namespace {

const std::string kDestination = "dest\\";
constexpr std::uint32_t kNewest = 0x7FFFFFFF;  // a DOS date-time that no entry is newer than

// The lines the reporter was told of for one entry.
struct Lines {
  int begins = 0;
  int ends = 0;
  RestoreReason reason = RestoreReason::kLeftOut;
  bool begun = false;
};

void Begin(void* context, const std::string&) {
  Lines& lines = *static_cast<Lines*>(context);
  Check(lines.ends == 0);
  ++lines.begins;
}

void End(void* context, const std::string&, RestoreReason reason, bool begun) {
  Lines& lines = *static_cast<Lines*>(context);
  ++lines.ends;
  lines.reason = reason;
  lines.begun = begun;
}

const RestoreReporter kCountingReporter = {Begin, End};

void Prepare(MemoryTree& tree, std::uint8_t layout) {
  AddFile(tree, "outside\\secret.txt", "secret", 1);
  AddDirectory(tree, "dest");
  AddLink(tree, "dest\\up", "..");
  AddLink(tree, "dest\\root", "\\outside");
  if (layout & 0x01) AddLink(tree, "dest\\sub", "..\\outside");
  if (layout & 0x02) AddLink(tree, "dest\\a.txt", "..\\outside\\secret.txt");
  if (layout & 0x04)
    AddFile(tree, "dest\\a.txt", "old", layout & 0x08 ? kNewest : 1, layout & 0x10);
  if (layout & 0x20) AddFile(tree, "dest\\sub\\deeper", "a file where a directory goes");
  if (layout & 0x20) AddDirectory(tree, "dest\\sub\\text.txt");
  if (layout & 0x40) tree.failing = {"dest\\sub\\numbers.txt", "dest\\empty", "dest\\runs.bin"};
  if (layout & 0x80) tree.writeFailsAt = 2;
}

bool Inside(const std::string& name) { return name.rfind(kDestination, 0) == 0; }

std::map<std::string, MemoryNode> Outside(const MemoryTree& tree) {
  std::map<std::string, MemoryNode> outside;
  for (const auto& [name, node] : tree.nodes)
    if (!Inside(name)) outside.emplace(name, node);
  return outside;
}

bool NoTemporaryFile(const MemoryTree& tree) {
  return !zelt::fuzz::TemporaryLeft(tree) && tree.writing.empty();
}

// The lines an outcome has: none for an entry left out or kept, one for any other, begun only
// where a payload was written.
void CheckLines(const Lines& lines, RestoreReason reason) {
  if (reason == RestoreReason::kLeftOut || reason == RestoreReason::kKept) {
    Check(lines.begins == 0 && lines.ends == 0);
    return;
  }
  Check(lines.ends == 1 && lines.reason == reason && lines.begun == (lines.begins == 1));
}

// A file said to be restored holds what the entry decodes to, with the entry's time.
void CheckRestoredFile(const MemoryTree& tree, EntryReader& reader, const Entry& entry,
                       const RestoreOptions& options, std::uint8_t* plain, std::uint8_t* packed) {
  const std::string name =
      kDestination + (options.keepPaths ? StoredName(entry.name) : NamePart(entry.name));
  const auto found = tree.nodes.find(Resolve(tree, name, false));
  Check(found != tree.nodes.end() && found->second.kind == MemoryNode::Kind::kFile);
  const FileEntryFields fields = ReadFileEntryFields(reader, entry);
  MemorySink decoded;
  Check(ReadFilePayload(reader, entry, fields, decoded, plain, packed, nullptr) ==
        PayloadResult::kComplete);
  Check(found->second.bytes == decoded.bytes && found->second.dosTime == fields.dateTime);
}

}  // namespace
}  // namespace zelt

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelt;
  if (size < 2) return 0;
  const std::uint8_t settings = data[0];
  MemorySource source(data + 2, size - 2);
  std::int32_t start = 0;
  if (LocateArchive(source, start) != kIsArchive) return 0;

  MemoryTree tree;
  Prepare(tree, data[1]);
  tree.replaceFails = (settings & 0x10) != 0;
  const std::map<std::string, MemoryNode> outside = Outside(tree);
  const std::map<std::string, MemoryNode> before = tree.nodes;

  static std::vector<std::uint8_t> plain(kMaxCodecBlock), packed(kMaxCodecBlock + kEncoderSlack);
  DiscardSink discard;
  Lines lines;
  RestoreOptions options;
  options.destination = kDestination;
  options.keepPaths = (settings & 0x01) == 0;
  options.processAll = (settings & 0x02) != 0;
  options.keepReadOnlyFiles = (settings & 0x04) != 0;
  options.plain = plain.data();
  options.packed = packed.data();
  options.readPayload = settings & 0x20 ? StreamPayloadReader : FilePayloadReader;
  if (settings & 0x08) options.testSink = &discard;
  options.disk = &fuzz::kMemoryDisk;
  options.diskContext = &tree;
  options.reporter = &kCountingReporter;
  options.reporterContext = &lines;

  EntryReader reader;
  std::string label;
  BeginEntries(reader, source, label);
  Entry entry;
  while (NextEntry(reader, entry)) {
    if (entry.typeDamaged || entry.type != kTypeArchive) continue;
    lines = Lines();
    const RestoreReason reason = RestoreEntry(reader, entry, options);
    CheckLines(lines, reason);
    Check(Outside(tree) == outside && NoTemporaryFile(tree));
    if (options.testSink != nullptr) {
      Check(tree.nodes == before);
    } else if (reason == RestoreReason::kRestored && entry.name.back() != '\\') {
      CheckRestoredFile(tree, reader, entry, options, plain.data(), packed.data());
    }
  }
  return 0;
}
