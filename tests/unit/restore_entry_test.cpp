// The restore routine's decisions, over a file tree in memory: what is made, what stays, what is
// refused, and the line each outcome has.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "archive/byte_sink.h"
#include "archive/byte_source.h"
#include "archive/entry_reader.h"
#include "archive/entry_writer.h"
#include "archive/layout.h"
#include "archive/record_stream.h"
#include "codecs/limits.h"
#include "fuzz/memory_tree.h"
#include "restore/restore_entry.h"

namespace zelt {
namespace {

using fuzz::MemoryNode;
using fuzz::MemoryTree;

// The time stored in every file entry. Rows place files on disk at this value, one below it and
// one above it to test which side wins.
constexpr std::uint32_t kTime = 0x26CF63C0;

// An archive of one entry: a directory (a name ending in '\') or a file holding "new" whose
// "Size" says `size`.
std::vector<std::uint8_t> OneEntry(const std::string& name, std::uint32_t size = 3) {
  // The calls follow the order of the bytes: archive start, entry name, fields, end of fields,
  // payload, end of entry, archive end. A directory gets neither fields nor payload. The payload
  // is 3 bytes whatever `size` says, so a larger `size` makes a damaged entry. `name` must not be
  // empty, as its last character is looked at.
  MemorySink sink;
  EntryWriter w;
  WriteArchiveStart(sink, "");
  BeginEntry(w, sink, name, kTypeArchive);
  if (name.back() != '\\') {
    WriteNumberField(w, kTagSize, size, 4);
    WriteNumberField(w, kTagAttr, 0x20, 1);
    WriteNumberField(w, kTagTime, kTime, 4);
  }
  EndFields(w);
  if (name.back() != '\\') WritePayload(w, "new", 3);
  EndEntry(w);
  WriteArchiveEnd(sink, 0);
  return sink.bytes;
}

// What the reporter callbacks saw: the number of begins and the reason of each end, in order. The
// callbacks reach it through the untyped context pointer, which must therefore point to a
// Reported.
struct Reported {
  int begins = 0;
  std::vector<RestoreReason> ends;
};
void Begin(void* context, const std::string&) { ++static_cast<Reported*>(context)->begins; }
void End(void* context, const std::string&, RestoreReason reason, bool) {
  static_cast<Reported*>(context)->ends.push_back(reason);
}
const RestoreReporter kRecorder = {Begin, End};

// The options of a restore into "dest\\" of `tree`, told to `reported`.
RestoreOptions OptionsFor(MemoryTree& tree, Reported& reported, std::vector<std::uint8_t>& plain,
                          std::vector<std::uint8_t>& packed) {
  // The options hold plain pointers to the tree, the record and both buffers, so the caller must
  // keep all four alive, and the vectors at their size, until the restore is over.
  RestoreOptions options;
  options.destination = "dest\\";
  options.plain = plain.data();
  options.packed = packed.data();
  options.readPayload = FilePayloadReader;
  options.disk = &fuzz::kMemoryDisk;
  options.diskContext = &tree;
  options.reporter = &kRecorder;
  options.reporterContext = &reported;
  return options;
}

// Restores the archive's one entry.
RestoreReason RestoreOnly(const std::vector<std::uint8_t>& archive, const RestoreOptions& options) {
  // The reader works on this source, which in turn reads the caller's bytes, so both must last
  // until RestoreEntry has taken the payload.
  MemorySource source(archive.data(), archive.size());
  std::int32_t start = 0;
  EntryReader reader;
  std::string label;
  Entry entry;
  // The archive has to be located before its entries are begun, and the entry read before it is
  // restored. These are EXPECT checks because the ASSERT forms can't be used in a function that
  // returns a value.
  EXPECT_EQ(LocateArchive(source, start), kIsArchive);
  EXPECT_TRUE(BeginEntries(reader, source, label) && NextEntry(reader, entry));
  return RestoreEntry(reader, entry, options);
}

// One row of the table. `setUp` may change both the tree and the options; `after` maps full names
// in the tree to what Shown must return for them.
struct Case {
  const char* what;
  std::string name;
  std::function<void(MemoryTree&, RestoreOptions&)> setUp;
  RestoreReason expected;
  // What must stand in the destination afterwards (a file's bytes, "<dir>", or "<none>").
  std::map<std::string, std::string> after;
};

std::string Shown(const MemoryTree& tree, const std::string& name) {
  // Looked up with find, since operator[] would add the missing node and so change the tree being
  // checked.
  const auto found = tree.nodes.find(name);
  if (found == tree.nodes.end()) return "<none>";
  // A file leaves the switch and is shown by its bytes below, so a link that was replaced by a
  // file can be told from one that still stands.
  switch (found->second.kind) {
    case MemoryNode::Kind::kDirectory:
      return "<dir>";
    case MemoryNode::Kind::kLink:
      return "<link>";
    case MemoryNode::Kind::kFile:
      break;
  }
  return std::string(found->second.bytes.begin(), found->second.bytes.end());
}

TEST(RestoreEntry, DecidesWhatLandsInTheDestinationAndReportsEveryFailure) {
  const auto nothing = [](MemoryTree&, RestoreOptions&) {};
  // Builds a `setUp` function. It captures by value because `time` and `readOnly` are gone by the
  // time the row runs.
  const auto fileAt = [](std::uint32_t time, bool readOnly = false) {
    return [=](MemoryTree& tree, RestoreOptions&) {
      AddFile(tree, "dest\\a.txt", "old", time, readOnly);
    };
  };
  const std::vector<Case> cases = {
      {"a new file, with the directories of its path",
       "d\\e\\a.txt",
       nothing,
       RestoreReason::kRestored,
       {{"dest\\d\\e\\a.txt", "new"}}},
      {"a file on disk as new as the entry stays",
       "a.txt",
       fileAt(kTime),
       RestoreReason::kKept,
       {{"dest\\a.txt", "old"}}},
      {"an older file is replaced",
       "a.txt",
       fileAt(kTime - 1),
       RestoreReason::kRestored,
       {{"dest\\a.txt", "new"}}},
      {"/a replaces a newer file",
       "a.txt",
       [](MemoryTree& tree, RestoreOptions& options) {
         // One newer than the entry, so without processAll the file would be kept.
         AddFile(tree, "dest\\a.txt", "old", kTime + 1);
         options.processAll = true;
       },
       RestoreReason::kRestored,
       {{"dest\\a.txt", "new"}}},
      {"a link at the file's name is replaced, never written through",
       "a.txt",
       [](MemoryTree& tree, RestoreOptions&) {
         // The link is the last part of the path here, so the new file takes its place. In the
         // next row the link is a directory on the way, and the entry is refused.
         AddLink(tree, "dest\\a.txt", "..\\outside\\secret.txt");
       },
       RestoreReason::kRestored,
       {{"dest\\a.txt", "new"}}},
      {"a link in the path is refused",
       "sub\\a.txt",
       [](MemoryTree& tree, RestoreOptions&) { AddLink(tree, "dest\\sub", "..\\outside"); },
       RestoreReason::kLinkInTheWay,
       {{"dest\\sub", "<link>"}}},
      {"names alone pass the link in the stored path by",
       "sub\\a.txt",
       [](MemoryTree& tree, RestoreOptions& options) {
         // The same link as in the row before, but without stored paths `sub\a.txt` becomes
         // `dest\a.txt` and never meets it.
         AddLink(tree, "dest\\sub", "..\\outside");
         options.keepPaths = false;
       },
       RestoreReason::kRestored,
       {{"dest\\a.txt", "new"}}},
      {"a file where a directory of the path goes",
       "sub\\a.txt",
       [](MemoryTree& tree, RestoreOptions&) { AddFile(tree, "dest\\sub", "file"); },
       RestoreReason::kCannotCreateFile,
       {{"dest\\sub", "file"}}},
      {"a directory where the file goes",
       "a.txt",
       [](MemoryTree& tree, RestoreOptions&) { AddDirectory(tree, "dest\\a.txt"); },
       RestoreReason::kCannotCreateFile,
       {{"dest\\a.txt", "<dir>"}}},
      {"a name that cannot be made",
       "a.txt",
       [](MemoryTree& tree, RestoreOptions&) { tree.failing = {"dest\\a.txt"}; },
       RestoreReason::kCannotCreateFile,
       {{"dest\\a.txt", "<none>"}}},
      {"the stub keeps a read-only file",
       "a.txt",
       [](MemoryTree& tree, RestoreOptions& options) {
         // The file is older than the entry and processAll is set, so only its read-only mark,
         // together with keepReadOnlyFiles, can hold it.
         AddFile(tree, "dest\\a.txt", "old", 1, true);
         options.processAll = options.keepReadOnlyFiles = true;
       },
       RestoreReason::kCannotCreateFile,
       {{"dest\\a.txt", "old"}}},
      {"a full disk keeps the file it would replace",
       "a.txt",
       [](MemoryTree& tree, RestoreOptions&) {
         // The old file must survive a failed write, so the new bytes can't go straight into it.
         // The loop below also checks that no temporary file is left.
         AddFile(tree, "dest\\a.txt", "old", 1);
         tree.writeFailsAt = 1;
       },
       RestoreReason::kCannotCreateFile,
       {{"dest\\a.txt", "old"}}},
      {"a file that cannot be put in place keeps the old one",
       "a.txt",
       [](MemoryTree& tree, RestoreOptions&) {
         AddFile(tree, "dest\\a.txt", "old", 1);
         tree.replaceFails = true;
       },
       RestoreReason::kCannotCreateFile,
       {{"dest\\a.txt", "old"}}},
      {"a payload shorter than its size leaves no file",
       "a.txt",
       [](MemoryTree&, RestoreOptions&) {},
       RestoreReason::kDamaged,
       {{"dest\\a.txt", "<none>"}}},
      {"a directory entry is made",
       "d\\",
       nothing,
       RestoreReason::kRestored,
       {{"dest\\d", "<dir>"}}},
      {"a directory that stands is passed over",
       "d\\",
       [](MemoryTree& tree, RestoreOptions&) { AddDirectory(tree, "dest\\d"); },
       RestoreReason::kLeftOut,
       {{"dest\\d", "<dir>"}}},
      {"names alone make no directory",
       "d\\",
       [](MemoryTree&, RestoreOptions& options) { options.keepPaths = false; },
       RestoreReason::kLeftOut,
       {{"dest\\d", "<none>"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The row is picked by its description: the one containing `shorter` announces 10 bytes and
    // holds 3. Rewording it would give it a size of 3, and the entry would no longer be damaged.
    const std::vector<std::uint8_t> archive =
        OneEntry(c.name, std::string(c.what).find("shorter") != std::string::npos ? 10 : 3);
    MemoryTree tree;
    // The target of the links in the rows. A write through the link at the file's name would
    // change it, and one through the linked directory would create `outside\a.txt`; both are
    // checked after the restore.
    AddFile(tree, "outside\\secret.txt", "secret", 1);
    AddDirectory(tree, "dest");
    std::vector<std::uint8_t> plain(kMaxCodecBlock), packed(kMaxCodecBlock + kEncoderSlack);
    Reported reported;
    RestoreOptions options = OptionsFor(tree, reported, plain, packed);
    // Runs after OptionsFor so that a row can override the defaults.
    c.setUp(tree, options);
    EXPECT_EQ(RestoreOnly(archive, options), c.expected);

    for (const auto& [name, shown] : c.after) EXPECT_EQ(Shown(tree, name), shown) << name;
    EXPECT_EQ(Shown(tree, "outside\\secret.txt"), "secret");
    EXPECT_EQ(tree.nodes.count("outside\\a.txt"), 0u);
    EXPECT_FALSE(fuzz::TemporaryLeft(tree));
    // An entry that is kept or left out makes no end report. Any other outcome, success included,
    // makes exactly one, with the same reason that RestoreEntry returns.
    if (c.expected == RestoreReason::kLeftOut || c.expected == RestoreReason::kKept) {
      EXPECT_TRUE(reported.ends.empty());
    } else {
      EXPECT_EQ(reported.ends, std::vector<RestoreReason>{c.expected});
    }
    if (c.expected == RestoreReason::kRestored && c.name.back() != '\\') {
      EXPECT_EQ(reported.begins, 1);
      // Uses the first name in `after`, so a row that restores a file must have that file first in
      // map order. The file must carry the entry's time, not the time of the restore.
      EXPECT_EQ(tree.nodes.at(c.after.begin()->first).dosTime, kTime);
    }
  }
}

TEST(RestoreEntry, RefusesEveryNameThatLeavesTheDestination) {
  // `sub\..\..\a.txt` goes one level down and two up, so it ends above the destination. The name
  // with `/` shows that this counts as a separator too.
  for (const std::string name : {"..\\a.txt", "sub\\..\\..\\a.txt", "a/../../b.txt", "C:..\\a.txt",
                                 "\\..\\a.txt", "d\\..\\..\\"}) {
    SCOPED_TRACE(name);
    // Without paths only the last part, such as `a.txt`, would be used and would stay inside, yet
    // the name is still refused: the whole stored name is judged.
    for (const bool keepPaths : {true, false}) {
      const std::vector<std::uint8_t> archive = OneEntry(name);
      MemoryTree tree;
      AddDirectory(tree, "dest");
      // Comparing the whole tree also catches a directory made on the way before the refusal,
      // which a look at the target name alone would miss.
      const std::map<std::string, MemoryNode> before = tree.nodes;
      std::vector<std::uint8_t> plain(kMaxCodecBlock), packed(kMaxCodecBlock + kEncoderSlack);
      Reported reported;
      RestoreOptions options = OptionsFor(tree, reported, plain, packed);
      options.keepPaths = keepPaths;
      // A directory without its path is not made at all, so it is not refused either.
      const RestoreReason expected =
          !keepPaths && name.back() == '\\' ? RestoreReason::kLeftOut : RestoreReason::kUnsafeName;
      EXPECT_EQ(RestoreOnly(archive, options), expected);
      EXPECT_EQ(tree.nodes, before);
      EXPECT_EQ(reported.ends.size(), expected == RestoreReason::kUnsafeName ? 1u : 0u);
    }
  }
}

}  // namespace
}  // namespace zelt
