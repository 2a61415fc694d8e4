// The command r on damaged copies of one real archive (a stub, a label, a comment, files packed
// stored, with LZ and with RLE, a directory): cut short at every tenth byte of its last two
// entries and of its trailer, each kind of damage in its first, a middle and its last entry,
// stray bytes between records, a second start magic in the stub. For each: the lines, the exit
// code, the new archive byte for byte (every whole entry as it was, a cut entry as its whole
// blocks), the old archive unchanged, no temporary file, and t on the new archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "tests/e2e/archive_bytes.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/sfx_archive.h"
#include "tests/e2e/test_data.h"

namespace zelt::e2e {
namespace {

const std::string kLabel = "Kopia z czerwca";

std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
  return v;
}

// Where the parts of one record of the sound archive lie.
struct Record {
  std::string name;  // as the POSIX program shows it
  std::size_t start = 0, bodyOffset = 0, bodyEnd = 0, payloadOffset = 0, sizeOffset = 0;
  bool file = false;
  bool blocks = false;
  std::uint32_t size = 0;
  std::vector<std::pair<std::size_t, std::uint32_t>> blockEnds;  // each block's end and N
};

struct Layout {
  std::size_t stub = 0, labelEnd = 0, trailer = 0;
  std::vector<Record> records;
};

Layout Parse(const std::string& b, std::size_t stub) {
  Layout layout;
  layout.stub = stub;
  std::size_t p = stub + 4;
  p += 1 + static_cast<std::uint8_t>(b[p]);
  layout.labelEnd = p;
  while (b[p] != '\0') {
    Record r;
    const std::size_t nameLength = static_cast<std::uint8_t>(b[p]);
    r.start = p;
    r.name = b.substr(p + 1, nameLength);
    std::replace(r.name.begin(), r.name.end(), '\\', '/');
    r.bodyOffset = p + 1 + nameLength + 4;
    r.bodyEnd = r.bodyOffset + Le(b, p + 1 + nameLength, 4);
    r.file = b.substr(r.bodyOffset + 2, 7) == "Archive" && b[p + nameLength] != '\\';
    std::size_t q = r.bodyOffset + 9;
    while (b[q] != '\0') {
      const std::string tag = b.substr(q + 1, static_cast<std::uint8_t>(b[q]));
      q += 1 + tag.size();
      if (tag == "Size") r.sizeOffset = q + 1;
      if (tag == "Comp") r.blocks = true;
      q += 1 + static_cast<std::uint8_t>(b[q]);
    }
    r.payloadOffset = q + 1;
    if (r.file) r.size = Le(b, r.sizeOffset, 4);
    if (r.blocks) {
      std::uint32_t restored = 0;
      for (q = r.payloadOffset; restored < r.size;) {
        const std::size_t d = static_cast<std::uint8_t>(b[q]);
        const std::uint32_t n = Le(b, q + 1 + d, 2);
        q += 1 + d + 2 + (d != 0 ? 2 + Le(b, q + 1 + d + 2, 2) : n);
        restored += n;
        r.blockEnds.push_back({q, n});
      }
    }
    layout.records.push_back(r);
    p = r.bodyEnd;
  }
  layout.trailer = p;
  return layout;
}

struct Case {
  std::string what;
  std::string old;
  std::vector<std::string> lines;  // between the empty line after the label and the count
  std::string expectedNew;
  int exitCode = 1;
  int files = 0;  // file entries saved
};

std::string Skipped(std::size_t bytes) { return "Pominięto " + std::to_string(bytes) + " bajtów"; }

// The new archive: the stub, the start, the saved records and a trailer naming the stub.
std::string NewArchive(const std::string& original, const Layout& layout,
                       const std::string& records) {
  return original.substr(0, layout.labelEnd) + records + '\0' + "Zelm" +
         U32(static_cast<std::uint32_t>(layout.stub));
}

std::string RecordBytes(const std::string& b, const Record& r) {
  return b.substr(r.start, r.bodyEnd - r.start);
}

// The archive cut to its first `cut` bytes.
Case CutCase(const std::string& b, const Layout& layout, std::size_t cut) {
  Case c;
  c.what = "cut to " + std::to_string(cut) + " bytes";
  c.old = b.substr(0, cut);
  std::string records;
  bool lost = false;
  for (const Record& r : layout.records) {
    if (r.bodyEnd <= cut) {
      records += RecordBytes(b, r);
      c.lines.push_back(r.name);
      c.files += r.file;
      continue;
    }
    if (r.start >= cut) break;
    // The record the cut falls in: its whole blocks, or the bytes stored up to the cut.
    std::size_t keptEnd = r.payloadOffset;
    std::uint32_t restored = 0;
    if (r.blocks) {
      for (const auto& [end, n] : r.blockEnds)
        if (end <= cut) keptEnd = end, restored += n;
    } else if (cut > r.payloadOffset) {
      keptEnd = cut;
      restored = static_cast<std::uint32_t>(cut - r.payloadOffset);
    }
    lost = true;
    if (!r.file || cut < r.payloadOffset || restored == 0) {
      c.lines.push_back(Skipped(cut - r.start));
      break;
    }
    std::string body = b.substr(r.bodyOffset, keptEnd - r.bodyOffset);
    body.replace(r.sizeOffset - r.bodyOffset, 4, U32(restored));
    records += b.substr(r.start, r.bodyOffset - 4 - r.start) +
               U32(static_cast<std::uint32_t>(body.size())) + body;
    c.lines.push_back(r.name + " <- Odzyskano " + std::to_string(restored) + " z " +
                      std::to_string(r.size) + " bajtów");
    c.files += 1;
  }
  if (cut > layout.trailer) {
    c.lines.push_back(Skipped(cut - layout.trailer));
  } else if (!lost) {
    c.lines.push_back("Brak zakończenia paczki");  // cut where a record ends
  }
  c.expectedNew = NewArchive(b, layout, records);
  return c;
}

// The archive with record `at` damaged by `damage`: that record is left out, with the line
// `line` (empty: its bytes are passed over).
Case DamagedCase(const std::string& b, const Layout& layout, const std::string& what,
                 std::size_t at, const std::function<void(std::string&, const Record&)>& damage,
                 const std::string& line = "") {
  Case c;
  c.what = what + " in entry " + std::to_string(at);
  c.old = b;
  damage(c.old, layout.records[at]);
  std::string records;
  for (std::size_t i = 0; i < layout.records.size(); ++i) {
    const Record& r = layout.records[i];
    if (i != at) {
      records += RecordBytes(b, r);
      c.lines.push_back(r.name);
      c.files += r.file;
    } else if (!line.empty()) {
      c.lines.push_back(r.name + line);
    } else {
      const std::size_t next =
          i + 1 < layout.records.size() ? layout.records[i + 1].start : layout.trailer;
      c.lines.push_back(Skipped(next - r.start));
    }
  }
  c.expectedNew = NewArchive(b, layout, records);
  return c;
}

struct Fixture {
  Sandbox box;
  std::string original;
  Layout layout;
};

// A real archive made by the packer, with a label put in front of its entries.
void MakeArchive(Fixture& f) {
  Sandbox& box = f.box;
  box.WriteFile("d/a.txt", Text(3000));
  box.MakeDir("d/hollow");
  box.WriteFile("f/b.bin", Random(700, 3));
  box.WriteFile("f/c.rle", std::string(900, 'c') + "end");
  box.WriteFile("f/e.txt", Text(2500));
  box.WriteFile("opis.txt", "Komentarz do paczki");
  const std::vector<std::vector<std::string>> runs = {
      {"a", "-szeltsfx", "-zopis.txt", "-b1", "arch", "d"},
      {"a", "-mr", "arch.exe", "f/c.rle"},
      {"a", "-m0", "arch.exe", "f/b.bin"},
      {"a", "-ml4", "-b1", "arch.exe", "f/e.txt"}};
  for (const auto& args : runs) ASSERT_EQ(box.Run(args).exitCode, 0);
  const std::string made = box.ReadFile("arch.exe");
  const std::size_t stub = Le(made, made.size() - 4, 4);
  f.original = made.substr(0, stub + 4) + Counted(kLabel) + made.substr(stub + 5);
  f.layout = Parse(f.original, stub);
  ASSERT_EQ(f.layout.records.size(), 6u);
  // The last two entries: one stored, one of several LZ blocks.
  ASSERT_TRUE(f.layout.records[4].file && !f.layout.records[4].blocks);
  ASSERT_GE(f.layout.records[5].blockEnds.size(), 2u);
}

std::string Header(const Case&) {
  return kBanner + "Naprawiam paczkę old.exe -> new.zel\n" + kLabel + "\n\n";
}

std::string Count(int files) {
  const char* form = files == 1 ? "plik" : (files >= 2 && files <= 4) ? "pliki" : "plików";
  return "Odzyskano " + std::to_string(files) + " " + form + "\n";
}

void Check(const Sandbox& box, const Case& c, bool runTest) {
  SCOPED_TRACE(c.what);
  box.WriteFile("old.exe", c.old, 0, 0755);
  const RunResult r = box.Run({"r", "old.exe", "new"});
  std::string lines;
  for (const std::string& line : c.lines) lines += line + "\n";
  EXPECT_EQ(r.out, Header(c) + lines + "\n" + Count(c.files)) << r.err;
  EXPECT_EQ(r.exitCode, c.exitCode);
  EXPECT_EQ(box.ReadFile("old.exe"), c.old) << "the old archive is never changed";
  EXPECT_TRUE(box.ReadFile("new.zel") == c.expectedNew) << "the new archive, byte for byte";
  EXPECT_EQ(box.List(),
            (std::vector<std::string>{"arch.exe", "d", "f", "new.zel", "old.exe", "opis.txt"}));
  if (runTest) {
    const RunResult t = box.Run({"t", "new.zel"});
    EXPECT_EQ(t.exitCode, 0) << t.out;
    EXPECT_NE(t.out.find("Paczka jest w porządku\n"), std::string::npos) << t.out;
  }
  std::remove(box.Path("new.zel").c_str());
}

// Under Wine each run costs far more: every fifth of the cuts, and t on a sample.
bool Sampled(std::size_t i) { return !WindowsPrograms() || i % 5 == 0; }

TEST(Repair, ASoundArchiveComesOutByteForByte) {
  Fixture f;
  MakeArchive(f);
  Case c;
  c.what = "sound";
  c.old = c.expectedNew = f.original;
  for (const Record& r : f.layout.records) {
    c.lines.push_back(r.name);
    c.files += r.file;
  }
  c.exitCode = 0;
  Check(f.box, c, true);

  // The new archive's name is required and must be free; the old one must hold an archive.
  f.box.WriteFile("old.exe", f.original);
  EXPECT_EQ(f.box.Run({"r", "old.exe"}).out, kBanner + "Musisz podać nazwę nowej paczki\n");
  RunResult r = f.box.Run({"r", "old.exe", "opis.txt"});
  EXPECT_EQ(r.out, kBanner + "Paczka opis.txt już istnieje\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(f.box.ReadFile("opis.txt"), "Komentarz do paczki");
  r = f.box.Run({"r", "f/e.txt", "new"});
  EXPECT_EQ(r.out, kBanner + "Plik f/e.txt nie jest paczką Z\n");
  EXPECT_EQ(r.exitCode, 1);
  r = f.box.Run({"r", "missing", "new"});
  EXPECT_EQ(r.out, kBanner + "Nie mogę znaleźć paczki missing.zel\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(f.box.Exists("new.zel"));
}

TEST(Repair, CutAtEveryTenthByteOfTheLastTwoEntriesAndOfTheTrailer) {
  Fixture f;
  MakeArchive(f);
  const Layout& layout = f.layout;
  std::vector<std::size_t> cuts;
  for (std::size_t cut = layout.records[4].start; cut < f.original.size(); cut += 10)
    cuts.push_back(cut);
  for (std::size_t cut : {layout.trailer, layout.trailer + 1, layout.trailer + 8})
    cuts.push_back(cut);
  for (std::size_t i = 0; i < cuts.size(); ++i)
    if (Sampled(i)) Check(f.box, CutCase(f.original, layout, cuts[i]), Sampled(i / 5));
}

TEST(Repair, EachKindOfDamageInTheFirstAMiddleAndTheLastEntry) {
  Fixture f;
  MakeArchive(f);
  const std::string& b = f.original;
  const Layout& layout = f.layout;
  const auto bodyLength = [](std::uint32_t length) {
    return [length](std::string& old, const Record& r) {
      old.replace(r.bodyOffset - 4, 4, U32(length));
    };
  };
  const auto nameIntoTrailer = [](std::string& old, const Record& r) { old[r.start] = '\xC8'; };
  // The first block's packed bytes made zeros: fewer literals than the block restores, which
  // runs out either decoder.
  const auto damagedBlock = [](std::string& old, const Record& r) {
    const std::size_t d = static_cast<std::uint8_t>(old[r.payloadOffset]);
    const std::size_t data = r.payloadOffset + 1 + d + 4;
    for (std::size_t i = data; i < r.blockEnds[0].first; ++i) old[i] = '\0';
  };
  const auto longDescriptor = [](std::string& old, const Record& r) { old[r.payloadOffset] = 65; };
  const auto storedPastBody = [](std::string& old, const Record& r) {
    old.replace(r.sizeOffset, 4, U32(r.size + 10));
  };
  const auto longComp = [](std::string& old, const Record& r) {
    const std::size_t comp = old.find(Counted("Comp"), r.bodyOffset);
    old[comp + 5] = 65;
  };
  const std::size_t first = 0, middle = 3, last = 5;
  std::vector<Case> cases;
  for (std::size_t at : {first, middle, last}) {
    cases.push_back(
        DamagedCase(b, layout, "body running into the trailer", at, bodyLength(0x100000)));
    cases.push_back(DamagedCase(b, layout, "negative body length", at, bodyLength(0xFFFFFFF0)));
    cases.push_back(DamagedCase(b, layout, "name running into the trailer", at, nameIntoTrailer));
  }
  for (std::size_t at : {std::size_t{1}, middle, last}) {
    cases.push_back(
        DamagedCase(b, layout, "damaged block", at, damagedBlock, " <- Uszkodzone dane!"));
    cases.push_back(DamagedCase(b, layout, "descriptor of 65 bytes", at, longDescriptor));
    cases.push_back(DamagedCase(b, layout, "\"Comp\" of 65 bytes", at, longComp));
  }
  cases.push_back(DamagedCase(b, layout, "stored data past the body", 4, storedPastBody));
  Case noEndMark = DamagedCase(b, layout, "no end mark", 0,
                               [&](std::string& old, const Record&) { old[layout.trailer] = 'X'; });
  noEndMark.lines = {};
  noEndMark.files = 0;
  for (const Record& r : layout.records) {
    noEndMark.lines.push_back(r.name);
    noEndMark.files += r.file;
  }
  noEndMark.lines.push_back(Skipped(1));
  noEndMark.expectedNew = b;
  cases.push_back(noEndMark);
  for (const Case& c : cases) Check(f.box, c, true);
}

TEST(Repair, StrayBytesBetweenTwoRecords) {
  Fixture f;
  MakeArchive(f);
  const Record& third = f.layout.records[2];
  Case c =
      DamagedCase(f.original, f.layout, "stray bytes", 0, [&](std::string& old, const Record&) {
        old.insert(third.start, std::string("\x05junk!\0\x07"
                                            "Archive",
                                            15));
      });
  c.lines = {};
  c.files = 0;
  for (std::size_t i = 0; i < f.layout.records.size(); ++i) {
    if (i == 2) c.lines.push_back(Skipped(15));
    c.lines.push_back(f.layout.records[i].name);
    c.files += f.layout.records[i].file;
  }
  c.expectedNew = f.original;
  Check(f.box, c, true);
}

TEST(Repair, ASecondStartMagicInsideTheStub) {
  Fixture f;
  MakeArchive(f);
  // The stub holds the start of an archive whose first record is not whole.
  const std::size_t stub = f.layout.stub;
  const std::string fake =
      "Zelm" + Counted("fake") + sfx::WithBodyLength(sfx::StoredFile("X", "abc"), 5);
  std::string old = f.original.substr(0, stub) + fake + f.original.substr(stub);
  old.replace(old.size() - 4, 4, U32(static_cast<std::uint32_t>(stub + fake.size())));
  const Layout layout = Parse(old, stub + fake.size());
  Case whole;
  whole.what = "behind the longer stub, sound";
  whole.old = whole.expectedNew = old;
  for (const Record& r : layout.records) {
    whole.lines.push_back(r.name);
    whole.files += r.file;
  }
  whole.exitCode = 0;
  Check(f.box, whole, true);
  // Without the trailer the start is found by the scan, past the magic in the stub.
  Check(f.box, CutCase(old, layout, layout.records[5].blockEnds[0].first + 3), true);
  Check(f.box, CutCase(old, layout, layout.trailer + 4), true);
}

TEST(Repair, ABreakLeavesNothingBehind) {
  SKIP_FOR_WINDOWS_PROGRAMS("breaks are sent as POSIX signals");
  Sandbox box;
  // Six stored entries of 8 MB, the last one cut short with the trailer.
  std::vector<std::string> entries;
  for (int i = 0; i < 6; ++i)
    entries.push_back(Entry("F" + std::to_string(i), "Archive",
                            FileFields(8u << 20, 0x20, kJune1999) + '\0' + Random(8u << 20, i)));
  std::string old = Archive(entries);
  old.resize(old.size() - 1000);
  box.WriteFile("old.zel", old);
  const RunResult r =
      box.RunInterrupted({"r", "old", "new"}, box.NewFileGrew(".", {"old.zel"}, 1u << 20));
  // A machine that stalls may deliver the break after the end; the run is then a whole one.
  if (r.exitCode == 255) {
    EXPECT_TRUE(r.out.ends_with("\nPrzerwane\n")) << r.out;
    EXPECT_EQ(box.List(), std::vector<std::string>{"old.zel"});
  } else {
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("F5 <- Odzyskano"), std::string::npos) << r.out;
  }
  EXPECT_TRUE(box.ReadFile("old.zel") == old);
}

}  // namespace
}  // namespace zelt::e2e
