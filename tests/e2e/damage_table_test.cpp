// Damaged archives built byte by byte, each through every command that reads or rewrites an
// archive. Damage inside an entry concerns that entry alone: its line says so, nothing of it
// lands on the disk, and the rewriting commands carry it over byte for byte. Damage to the walk
// (a record that cannot lead to the next one): every entry before it is still listed or
// restored, then "Reszta paczki jest uszkodzona"; the rewriting commands change nothing.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "tests/e2e/archive_bytes.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/sfx_archive.h"

namespace zelt::e2e {
namespace {

using sfx::Banner;
using sfx::Block;
using sfx::BlockFile;
using sfx::Record;
using sfx::StoredFile;
using sfx::StubBytes;
using sfx::WithBodyLength;

const std::vector<std::string> kNames = {"A.TXT", "B.TXT", "C.TXT"};

std::string Contents(const std::string& name) { return "contents of " + name; }

// kInside: the payload, which the listing does not read; kInsideFields: what the listing reads
// too (the fields, the type tag, the comment); kWalk: the record cannot lead to the next one.
enum class Kind { kInside, kInsideFields, kWalk };

struct Damage {
  const char* what;
  Kind kind;
  std::string (*record)(const std::string& name);
  bool onlyLast = false;        // the damage can only stand where the entries end
  const char* shown = nullptr;  // the name its line shows, when not the entry's own
};

const Damage kDamages[] = {
    {"LZ stream that runs out", Kind::kInside,
     [](const std::string& n) { return BlockFile(n, 100, Block(sfx::Lz(), 100, "")); }},
    {"descriptor of 65 bytes", Kind::kInside,
     [](const std::string& n) { return BlockFile(n, 3, Block(std::string(65, 'L'), 3, "abc")); }},
    {"stored data past the body", Kind::kInside,
     [](const std::string& n) {
       return Record(n, "Archive", Field("Size", U32(10)) + '\0' + "abc");
     }},
    {"\"Comp\" of 65 bytes", Kind::kInsideFields,
     [](const std::string& n) {
       return Record(n, "Archive",
                     Field("Size", U32(3)) + Field("Comp", std::string(65, '\0')) +
                         Field("Block", U16(3)) + '\0' + "abc");
     }},
    {"type tag running past the body", Kind::kInsideFields,
     [](const std::string& n) {
       const std::string body = std::string(1, '\0') +
                                "\x32"
                                "Archive";
       return Counted(n) + U32(static_cast<std::uint32_t>(body.size())) + body;
     }},
    {"comment text running past the body", Kind::kInsideFields,
     [](const std::string&) {
       return Record("Comment", "Comment", Field("Size", U16(30)) + '\0' + "short");
     },
     false, "Comment"},
    {"body running into the trailer", Kind::kWalk,
     [](const std::string& n) { return WithBodyLength(StoredFile(n, "xyz"), 0x100000); }},
    {"negative body length", Kind::kWalk,
     [](const std::string& n) { return WithBodyLength(StoredFile(n, "xyz"), 0xFFFFFFF0); }},
    // A name of 200 bytes swallows what follows and runs into the trailer.
    {"name running into the trailer", Kind::kWalk,
     [](const std::string& n) { return std::string(1, '\xC8') + n; }},
    // The last entry ends where the trailer starts, but the byte there is no end mark.
    {"no end mark before the trailer", Kind::kWalk, nullptr, true},
};

struct Row {
  const Damage* damage;
  std::size_t at;  // 0, 1, 2: the first, a middle or the last entry
  bool behindStub;
};

std::string Describe(const Row& row) {
  static const char* const kPlaces[] = {"first", "middle", "last"};
  return std::string(row.damage->what) + ", " + kPlaces[row.at] + " entry" +
         (row.behindStub ? ", behind a stub" : "");
}

std::vector<std::string> Records(const Row& row) {
  std::vector<std::string> records;
  for (std::size_t i = 0; i < kNames.size(); ++i)
    records.push_back(row.damage->record != nullptr && i == row.at
                          ? row.damage->record(kNames[i])
                          : StoredFile(kNames[i], Contents(kNames[i])));
  return records;
}

std::string ArchiveBytes(const Row& row, const std::vector<std::string>& records,
                         const std::string& stub) {
  std::string bytes = stub + sfx::ArchivePart(stub.size(), "", records);
  if (row.damage->record == nullptr) bytes[bytes.size() - 9] = 'X';  // the end mark
  return bytes;
}

// The lines that speak of entries: a restored or listed name, a damaged entry's line, and the
// line of walk damage.
std::vector<std::string> EntryLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if ((line.find(" <- ") != std::string::npos && line.back() == '!') ||
        line == "Reszta paczki jest uszkodzona") {
      lines.push_back(line);
      continue;
    }
    for (const std::string& name : kNames)
      if (line == name ||
          (line.size() > name.size() + 4 &&
           line.compare(line.size() - name.size() - 4, std::string::npos, "    " + name) == 0))
        lines.push_back(name);
  }
  return lines;
}

std::set<std::string> Listing(const Sandbox& box, const std::string& dir) {
  const std::vector<std::string> names = box.List(dir);
  return {names.begin(), names.end()};
}

TEST(DamageTable, EveryCommandOnEveryKindOfDamage) {
  const std::string stub = StubBytes();
  std::vector<Row> rows;
  for (const Damage& damage : kDamages)
    for (std::size_t at = damage.onlyLast ? 2 : 0; at < kNames.size(); ++at)
      for (bool behindStub : {false, true}) rows.push_back({&damage, at, behindStub});

  for (const Row& row : rows) {
    SCOPED_TRACE(Describe(row));
    const bool walk = row.damage->kind == Kind::kWalk;
    const std::vector<std::string> records = Records(row);
    const std::string archiveName = row.behindStub ? "arch.exe" : "arch.zel";
    const std::string original = ArchiveBytes(row, records, row.behindStub ? stub : "");
    const std::string damagedName = kNames[row.at];
    // What the restoring commands print and leave on the disk.
    std::vector<std::string> restoreLines;
    std::set<std::string> restored;
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      const bool damaged = row.damage->record != nullptr && i == row.at;
      if (walk && damaged) break;
      if (damaged) {
        const char* shown = row.damage->shown;
        restoreLines.push_back((shown != nullptr ? shown : kNames[i]) + " <- Uszkodzone dane!");
      } else {
        restoreLines.push_back(kNames[i]);
        restored.insert(kNames[i]);
      }
    }
    if (walk) restoreLines.push_back("Reszta paczki jest uszkodzona");

    Sandbox box;
    box.WriteFile(archiveName, original, 0, 0755);
    box.WriteFile("new.txt", "a new file");

    // l: the listing shows what fields it can read; walk damage before the totals.
    RunResult r = box.Run({"l", archiveName});
    std::vector<std::string> listLines = restoreLines;
    if (row.damage->kind == Kind::kInside) listLines[row.at] = damagedName;
    EXPECT_EQ(EntryLines(r.out), listLines) << "l\n" << r.out;
    EXPECT_EQ(r.exitCode, row.damage->kind == Kind::kInside ? 0 : 1) << "l";
    if (walk) {
      const std::size_t rest = r.out.find("Reszta paczki jest uszkodzona");
      const std::size_t totals = r.out.rfind(row.at == 0 ? "Paczka jest pusta" : "──────────\n");
      EXPECT_LT(rest, totals) << "l\n" << r.out;
    }

    // x, e and the stub restore every entry they can, and nothing of a damaged one.
    struct Restore {
      const char* what;
      std::vector<std::string> args;
      std::string program;
    };
    const Restore restores[] = {
        {"x", {"x", "../" + archiveName}, ""},
        {"e", {"e", "../" + archiveName}, ""},
        {"stub", {"x"}, box.Path(archiveName)},
    };
    for (const Restore& command : restores) {
      if (!command.program.empty() && !row.behindStub) continue;
      const std::string dir = std::string("out-") + command.what;
      box.MakeDir(dir);
      r = box.Run(command.args, dir, command.program);
      EXPECT_EQ(EntryLines(r.out), restoreLines) << command.what << "\n" << r.out;
      EXPECT_EQ(r.exitCode, 1) << command.what;
      EXPECT_EQ(Listing(box, dir), restored) << command.what;
      for (const std::string& name : restored)
        EXPECT_EQ(box.ReadFile(dir + "/" + name), Contents(name)) << command.what;
    }

    // a, d and d -n: a damaged walk changes nothing; damage inside is carried over as it is.
    const std::string removed = kNames[row.at == 0 ? 1 : 0];
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < records.size(); ++i)
      if (kNames[i] != removed) kept.push_back(records[i]);
    const std::string afterDelete = ArchiveBytes(row, kept, row.behindStub ? stub : "");
    const std::vector<std::vector<std::string>> rewrites = {{"a", archiveName, "new.txt"},
                                                            {"d", archiveName, removed},
                                                            {"d", "-n", archiveName, removed}};
    std::set<std::string> files = {archiveName, "new.txt", "out-e", "out-x"};
    if (row.behindStub) files.insert("out-stub");
    for (const std::vector<std::string>& args : rewrites) {
      const std::string what = args[0] + (args[1] == "-n" ? " -n" : "");
      box.WriteFile(archiveName, original, 0, 0755);
      r = box.Run(args);
      EXPECT_EQ(Listing(box, "."), files) << what << ": no temporary file stays";
      const std::string now = box.ReadFile(archiveName);
      if (walk) {
        EXPECT_EQ(r.out, kBanner + "Paczka " + archiveName + " jest uszkodzona\n") << what;
        EXPECT_EQ(r.exitCode, 1) << what;
        EXPECT_EQ(now, original) << what;
      } else if (args[0] == "a") {
        EXPECT_EQ(r.exitCode, 0) << what << "\n" << r.out;
        EXPECT_NE(now.find(records[row.at]), std::string::npos) << what;
        EXPECT_NE(now.find(Counted("new.txt")), std::string::npos) << what;
      } else {
        EXPECT_EQ(r.exitCode, 0) << what << "\n" << r.out;
        EXPECT_EQ(now, afterDelete) << what;
      }
    }
  }
}

}  // namespace
}  // namespace zelt::e2e
