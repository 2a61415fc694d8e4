// Packing, updating and listing archives, checked on real trees and on the archive bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <random>

#include "tests/e2e/archive_bytes.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/test_data.h"

namespace zelt::e2e {
namespace {

const std::time_t kJune = UtcTime(1999, 6, 15, 12, 30, 0);

const std::string kWorkedExample = Archive(
    {Entry("EMPTY\\", "Archive", std::string(1, '\0')),
     Entry("A.TXT", "Archive", FileFields(3, 0x20, kJune1999) + std::string(1, '\0') + "abc")});

TEST(Add, BuildsTheWorkedExampleByCreateAndUpdate) {
  Sandbox box;
  box.MakeDir("EMPTY");
  RunResult r = box.Run({"a", "-m0", "arch"});
  EXPECT_EQ(r.out, kBanner + "Tworzę paczkę arch.zel\n\nEMPTY/\n\n      0 kB   ->      1 kB\n");
  EXPECT_EQ(r.exitCode, 0);
  box.WriteFile("A.TXT", "abc", kJune, 0644);
  r = box.Run({"a", "-m0", "arch"});
  EXPECT_EQ(r.out, kBanner + "Uaktualniam paczkę arch.zel\n\nA.TXT\n\n      1 kB   ->      1 kB\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(box.ReadFile("arch.zel"), kWorkedExample);
  EXPECT_EQ(kWorkedExample.size(), 89u);

  // The default method frames the same 3 bytes as one stored block: a body of 63 bytes.
  box.Run({"a", "new", "A.TXT"});
  const std::string packed = box.ReadFile("new.zel");
  EXPECT_EQ(packed.substr(5, 6), Counted("A.TXT"));
  EXPECT_EQ(packed.substr(11, 4), U32(63));
  EXPECT_EQ(packed.substr(15 + 40, 23), Field("Comp", std::string(1, '\0')) +
                                            Field("Block", U16(16384)) + std::string(1, '\0') +
                                            Counted("") + U16(3) + "abc");
}

TEST(List, PrintsTheTableWithDirectoriesAndTotals) {
  Sandbox box;
  box.WriteFile("arch.zel", kWorkedExample);
  RunResult r = box.Run({"l", "arch"});
  EXPECT_EQ(r.out, kBanner +
                       "Paczka  arch.zel\n"
                       "       ══════════\n"
                       "\n"
                       "   Długość    Data     Czas    Nazwa\n"
                       "──────────  ────────  ─────    ────────────\n"
                       "EMPTY/\n"
                       "                             /\n"
                       "         3  15-06-99  12:30    A.TXT\n"
                       "──────────\n"
                       "         3 = 1 kB        1 plik  \n"
                       "        89 = 1 kB\n");
  EXPECT_EQ(r.exitCode, 0);

  r = box.Run({"v", "arch", "*.doc"});
  EXPECT_EQ(r.out.substr(r.out.find("═\n") + std::string("═\n").size()),
            "\nW paczce nie ma takich plików\n        89 = 1 kB\n");
}

TEST(List, EmptyCommentOnlyLabelAndPlurals) {
  Sandbox box;
  box.WriteFile("empty.zel", Archive({}));
  RunResult r = box.Run({"l", "empty.zel"});
  EXPECT_EQ(
      r.out,
      kBanner + "Paczka  empty.zel\n       ═══════════\n\nPaczka jest pusta\n        14 = 1 kB\n");

  // A comment alone shows the comment (no wait without a terminal) and no heading.
  const std::string comment =
      Entry("Comment", "Comment", Field("Size", U16(5)) + std::string(1, '\0') + "Hello");
  box.WriteFile("c.zel", Archive({comment}, "Etykieta"));
  r = box.Run({"l", "c"});
  EXPECT_NE(r.out.find("═\nEtykieta\n\nHello\n\nPaczka jest pusta\n"), std::string::npos) << r.out;

  // Two, five and twelve files: the endings; sizes in kB rounded up.
  std::vector<std::string> entries;
  for (int i = 0; i < 12; ++i)
    entries.push_back(Entry("F" + std::to_string(i), "Archive",
                            FileFields(i == 0 ? 1025 : 0, 0x20, kJune1999) + std::string(1, '\0') +
                                std::string(i == 0 ? 1025 : 0, 'x')));
  const struct {
    int files;
    std::string totals;
  } plurals[] = {{1, "      1025 = 2 kB        1 plik  \n"},
                 {2, "      1025 = 2 kB        2 pliki \n"},
                 {5, "      1025 = 2 kB        5 plików\n"},
                 {12, "      1025 = 2 kB        12 plików\n"}};
  for (const auto& p : plurals) {
    box.WriteFile("n.zel",
                  Archive(std::vector<std::string>(entries.begin(), entries.begin() + p.files)));
    r = box.Run({"l", "n"});
    EXPECT_NE(r.out.find("──────────\n" + p.totals), std::string::npos) << r.out;
  }

  // Entries of unknown types, unknown fields and a missing time are passed over correctly.
  box.WriteFile(
      "odd.zel",
      Archive({Entry("X", "Other", "junk"),
               Entry("B", "Archive",
                     Field("Size", U32(2)) + Field("Note", "zz") + std::string(1, '\0') + "hi"),
               Entry("C", "Archive", Field("Size", U16(2)) + std::string(1, '\0'))}));
  r = box.Run({"l", "odd"});
  EXPECT_NE(
      r.out.find(
          "         2                        B\n──────────\n         2 = 1 kB        1 plik  \n"),
      std::string::npos)
      << r.out;
}

std::vector<std::string> Names(const std::string& a, std::size_t start = 0) {
  std::vector<std::string> names;
  for (const auto& e : ReadEntries(a, start)) names.push_back(e.first);
  return names;
}

TEST(Add, BlocksMethodsAndNames) {
  Sandbox box;
  box.WriteFile("t/empty", "");
  box.WriteFile("t/one.txt", Text(16385));
  box.WriteFile("t/mixed.bin", Text(16384) + Random(16384, 1) + Text(16384));
  box.WriteFile("t/runs.bin", std::string(3000, 'a') + std::string(3000, 'b'));
  box.MakeDir("t/sub/deeper");
  // Walk order: files of a directory in byte order, then its subdirectories.
  RunResult r = box.Run({"a", "arch", "t"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  const auto entries = ReadEntries(box.ReadFile("arch.zel"));
  ASSERT_EQ(Names(box.ReadFile("arch.zel")),
            (std::vector<std::string>{"t\\empty", "t\\mixed.bin", "t\\one.txt", "t\\runs.bin",
                                      "t\\sub\\deeper\\"}));
  // An empty file: Size 0, no Comp, no payload.
  EXPECT_EQ(entries[0].second.find("Comp"), std::string::npos);
  // Packed, stored, packed: the third block carries the one-byte descriptor.
  const std::string& mixed = entries[1].second;
  const std::size_t first = mixed.find(Counted(kLz0));
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(mixed.find(std::string(1, '\0') + U16(16384) + Random(16384, 1)), std::string::npos);
  EXPECT_NE(mixed.find(std::string("\x01\x00", 2) + U16(16384), first + 9), std::string::npos);
  // 16 385 bytes: a second block of one byte, stored.
  const std::string& one = entries[2].second;
  EXPECT_EQ(one.substr(one.size() - 4), std::string(1, '\0') + U16(1) + Text(16385).substr(16384));

  for (const std::string option : {"-m0", "-mr", "-ml0", "-ml3", "-ml7", "-ml8", "-b1", "-b32"}) {
    r = box.Run({"a", option, "m" + option, "t"});
    EXPECT_EQ(r.exitCode, 0) << option << r.out;
    const std::string a = box.ReadFile("m" + option + ".zel");
    const bool stored = option == "-m0";
    EXPECT_EQ(a.find("Comp") == std::string::npos, stored) << option;
    if (option == "-mr") {
      EXPECT_NE(a.find(Counted(kRle)), std::string::npos);
    }
    if (option == "-b1") {
      EXPECT_NE(a.find(Field("Block", U16(1024))), std::string::npos);
    }
    if (option == "-b32") {
      EXPECT_NE(a.find(Field("Block", U16(32768))), std::string::npos);
    }
  }

  // Names are stored without drive, leading separator or "./" pairs. (A drive names the one
  // drive of a POSIX host; the Windows programs under Wine have others, and POSIX paths.)
  if (WindowsPrograms()) return;
  r = box.Run({"a", "n", "./././t/one.txt", "C:t/empty"});
  EXPECT_EQ(Names(box.ReadFile("n.zel")), (std::vector<std::string>{"t\\one.txt", "t\\empty"}));
  r = box.Run({"a", "abs", box.Path("t/empty")});
  std::string expected = box.Path("t/empty").substr(1);  // the leading separator is dropped
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(Names(box.ReadFile("abs.zel")), std::vector<std::string>{expected});
}

TEST(Add, UpdatesReplaceNewerKeepOlderAndAppendNew) {
  Sandbox box;
  box.WriteFile("d/a.txt", "first", kJune);
  box.WriteFile("d/b.txt", "second", kJune);
  box.Run({"a", "arch", "d"});
  const std::string before = box.ReadFile("arch.zel");

  // Nothing changed: the archive stays the same bytes.
  RunResult r = box.Run({"a", "arch", "d"});
  EXPECT_EQ(r.out, kBanner + "Uaktualniam paczkę arch.zel\n\n\n      1 kB   ->      1 kB\n");
  EXPECT_EQ(box.ReadFile("arch.zel"), before);

  // A newer a.txt is repacked at its old place, a new c.txt appended; b.txt is kept.
  box.WriteFile("d/a.txt", "first, changed", kJune + 3600);
  box.WriteFile("d/c.txt", "third", kJune);
  r = box.Run({"a", "arch", "d"});
  EXPECT_EQ(
      r.out,
      kBanner + "Uaktualniam paczkę arch.zel\n\nd/a.txt\nd/c.txt\n\n      1 kB   ->      1 kB\n");
  auto entries = ReadEntries(box.ReadFile("arch.zel"));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].first, "d\\a.txt");
  EXPECT_NE(entries[0].second.find("first, changed"), std::string::npos);
  EXPECT_EQ(entries[1], ReadEntries(before)[1]);
  EXPECT_EQ(entries[2].first, "d\\c.txt");

  // An older file on disk is kept; -a repacks everything.
  box.WriteFile("d/b.txt", "older", kJune - 3600);
  r = box.Run({"a", "arch", "d"});
  EXPECT_NE(ReadEntries(box.ReadFile("arch.zel"))[1].second.find("second"), std::string::npos);
  r = box.Run({"a", "-a", "arch", "d"});
  EXPECT_NE(r.out.find("d/a.txt\nd/b.txt\nd/c.txt\n"), std::string::npos) << r.out;
  EXPECT_NE(ReadEntries(box.ReadFile("arch.zel"))[1].second.find("older"), std::string::npos);
}

// The sizes line counts what was packed: a file that an exclusion took out again counts nothing.
TEST(Add, AnExcludedFileCountsNothingInTheSizes) {
  Sandbox box;
  box.WriteFile("d/a.bin", Random(300000, 5), kJune);
  box.WriteFile("d/b.txt", "hi", kJune);
  const RunResult r = box.Run({"a", "-xd/a.bin", "arch", "d"});
  EXPECT_EQ(r.out, kBanner + "Tworzę paczkę arch.zel\n\nd/b.txt\n\n      1 kB   ->      1 kB\n");
  EXPECT_EQ(r.exitCode, 0);
}

// The comment limit is 32 768 bytes of the stored text, after a UTF-8 file is converted: a text
// of exactly that length is taken whole, one byte more is refused before anything changes.
TEST(Add, ACommentOfTheLimitIsTakenAndOneByteMoreIsRefused) {
  const std::string z = "\xC5\xBC";  // "ż" in UTF-8, one byte in the archive
  std::string utf8Limit;
  for (int i = 0; i < 32768; ++i) utf8Limit += z;
  const struct {
    const char* what;
    std::string file;
    std::size_t stored;  // 0: refused
  } cases[] = {
      {"32 768 bytes", std::string(32768, 'x'), 32768},
      {"32 769 bytes", std::string(32769, 'x'), 0},
      {"32 768 letters of UTF-8", utf8Limit, 32768},
      {"32 769 letters of UTF-8", utf8Limit + z, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.WriteFile("d/a.txt", "text", kJune);
    ASSERT_EQ(box.Run({"a", "arch", "d"}).exitCode, 0);
    const std::string before = box.ReadFile("arch.zel");
    box.WriteFile("opis.txt", c.file);
    const RunResult r = box.Run({"a", "-zopis.txt", "arch"});
    const auto entries = ReadEntries(box.ReadFile("arch.zel"));
    if (c.stored == 0) {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_NE(r.out.find("Plik z komentarzem jest za duży\n"), std::string::npos) << r.out;
      EXPECT_EQ(box.ReadFile("arch.zel"), before);
      continue;
    }
    EXPECT_EQ(r.exitCode, 0) << r.out;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, "Comment");
    // The "Size" field, the end of the fields, then the text.
    const std::string& body = entries[0].second;
    EXPECT_NE(body.find(Field("Size", U16(static_cast<std::uint16_t>(c.stored)))),
              std::string::npos);
    ASSERT_GE(body.size(), c.stored);
    EXPECT_EQ(body.substr(body.size() - c.stored),
              c.file.size() == c.stored ? c.file : std::string(c.stored, '\xBE'));
  }
}

TEST(Add, CommentsStubsAndForeignFiles) {
  Sandbox box;
  box.WriteFile("d/a.txt", "text", kJune);
  box.WriteFile("opis.txt", "Zażółć gęślą jaźń");
  RunResult r = box.Run({"a", "-zopis.txt", "arch", "d"});
  auto entries = ReadEntries(box.ReadFile("arch.zel"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].first, "Comment");
  // The comment is stored in code page 852: 17 characters, one byte each.
  EXPECT_EQ(entries[0].second.substr(0, 17),
            Counted("") + Counted("Comment") + Field("Size", U16(17)));

  // A new comment replaces the old one, first, with no other change.
  box.WriteFile("opis2.txt", "nowy");
  r = box.Run({"a", "-zopis2.txt", "arch"});
  entries = ReadEntries(box.ReadFile("arch.zel"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].second.substr(entries[0].second.size() - 4), "nowy");
  EXPECT_EQ(entries[1].first, "d\\a.txt");

  // A comment file that cannot be opened leaves the old comment in place; its line says so.
  const std::string commented = box.ReadFile("arch.zel");
  r = box.Run({"a", "-zbrak.txt", "arch"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("\nbrak.txt <- Błąd otwarcia pliku!\n"), std::string::npos) << r.out;
  EXPECT_EQ(box.ReadFile("arch.zel"), commented);

  // A comment file over 32 768 bytes is refused before anything changes.
  const std::string old = box.ReadFile("arch.zel");
  box.WriteFile("big.txt", std::string(40000, 'x'));
  r = box.Run({"a", "-zbig.txt", "arch"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("Plik z komentarzem jest za duży\n"), std::string::npos);
  EXPECT_EQ(box.ReadFile("arch.zel"), old);

  // A file that is no archive becomes the stub of a new one, whole.
  box.WriteFile("note.exe", "MZ stub bytes");
  r = box.Run({"a", "note.exe", "d"});
  EXPECT_NE(r.out.find("Tworzę paczkę note.exe"), std::string::npos);
  std::string a = box.ReadFile("note.exe");
  EXPECT_EQ(a.substr(0, 13), "MZ stub bytes");
  EXPECT_EQ(a.substr(a.size() - 4), U32(13));

  // -s replaces the stub; a stub carrying an archive gives only its stub part.
  box.WriteFile(
      "stub.sfx",
      Archive({Entry("Z", "Archive", FileFields(0, 0x20, kJune1999) + std::string(1, '\0'))}, "",
              "STUB"));
  r = box.Run({"a", "-s./stub", "arch.zel"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  a = box.ReadFile("arch.zel");
  EXPECT_EQ(a.substr(0, 8), "STUBZelm");
  EXPECT_EQ(a.substr(a.size() - 4), U32(4));
  EXPECT_EQ(Names(a, 4), (std::vector<std::string>{"Comment", "d\\a.txt"}));
  r = box.Run({"a", "-s./missing", "arch.zel"});
  EXPECT_NE(r.out.find("Nie mogę znaleźć pliku ./missing.sfx\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(box.ReadFile("arch.zel"), a);

  // Entries of an unknown type vanish on update.
  box.WriteFile(
      "odd.zel",
      Archive({Entry("X", "Other", "junk"),
               Entry("Y", "Archive", FileFields(0, 0x20, kJune1999) + std::string(1, '\0'))}));
  box.WriteFile("e/f", "f");
  box.Run({"a", "odd", "e"});
  EXPECT_EQ(Names(box.ReadFile("odd.zel")), (std::vector<std::string>{"Y", "e\\f"}));
}

TEST(Add, ErrorsEndWithCodeOneAndTheArchiveStillWritten) {
  Sandbox box;
  box.WriteFile("d/ok.txt", "fine");
  box.WriteFile("d/secret.txt", "no access", 0, 0000);
  box.WriteFile(std::string("d/bad\x01name"), "control character");
  RunResult r = box.Run({"a", "arch", "d"});
  if (geteuid() != 0) {
    EXPECT_NE(r.out.find("d/secret.txt <- Błąd otwarcia pliku!\n"), std::string::npos) << r.out;
  }
  EXPECT_NE(r.out.find(" <- Niedozwolona nazwa pliku!\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.exitCode, 1);
  const auto names = Names(box.ReadFile("arch.zel"));
  EXPECT_NE(std::find(names.begin(), names.end(), "d\\ok.txt"), names.end());

  r = box.Run({"a"});
  EXPECT_EQ(r.out, kBanner + "Musisz podać nazwę paczki\n");
  EXPECT_EQ(r.exitCode, 1);
}

TEST(Add, IsReproducibleAndKeepsPermissions) {
  Sandbox box;
  box.WriteFile("d/x.txt", Text(50000), kJune);
  box.WriteFile("d/y/z.bin", Random(40000, 7), kJune);
  box.Run({"a", "one", "d"});
  box.Run({"a", "two", "d"});
  EXPECT_EQ(box.ReadFile("one.zel"), box.ReadFile("two.zel"));
  if (WindowsPrograms()) return;  // permission bits are the POSIX host's
  EXPECT_EQ(box.ModeOf("one.zel") & 0111, 0u);
  chmod(box.Path("one.zel").c_str(), 0640);
  box.WriteFile("d/w.txt", "new");
  box.Run({"a", "one", "d"});
  EXPECT_EQ(box.ModeOf("one.zel"), 0640u);
  // No temporary file is left beside the archive.
  EXPECT_EQ(box.List(), (std::vector<std::string>{"d", "one.zel", "two.zel"}));
}

TEST(Add, InterruptLeavesTheOldArchiveAndNoTemporaryFile) {
  // Under Wine a break sent from outside was seen to end the program as a kill.
  SKIP_FOR_WINDOWS_PROGRAMS("a break sent as a POSIX signal");
  Sandbox box;
  box.WriteFile("d/small.txt", "small");
  box.Run({"a", "arch", "d"});
  const std::string before = box.ReadFile("arch.zel");
  box.WriteFile("d/big.bin", Random(48 << 20, 3));
  // Interrupted once the new copy holds a megabyte of the big file.
  const auto copyGrew = box.NewFileGrew(".", {"arch.zel", "d"}, 1u << 20);
  const RunResult r = box.RunInterrupted({"a", "-ml7", "arch", "d"}, copyGrew);
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(box.ReadFile("arch.zel"), before);
  EXPECT_EQ(box.List(), (std::vector<std::string>{"arch.zel", "d"}));
}

}  // namespace
}  // namespace zelt::e2e

namespace zelt::e2e {
namespace {

TEST(Add, AnArchiveThatWouldReach2GiBIsRefused) {
  Sandbox box;
  box.WriteFile("d/a.txt", "a");
  // A sparse file just under 2 GiB that holds no archive would become the stub.
  box.WriteFile("huge.zel", "");
  ASSERT_EQ(truncate(box.Path("huge.zel").c_str(), (std::int64_t{1} << 31) - 8), 0);
  const RunResult r = box.Run({"a", "huge", "d"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("Paczka byłaby za duża\n"), std::string::npos) << r.out;
  EXPECT_EQ(std::filesystem::file_size(box.Path("huge.zel")), (std::uint64_t{1} << 31) - 8);
  EXPECT_EQ(box.List(), (std::vector<std::string>{"d", "huge.zel"}));
}

}  // namespace
}  // namespace zelt::e2e
