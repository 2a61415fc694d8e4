// A break while "d -n" compacts an archive in place waits for the compaction to end: the archive
// is whole, with exactly the kept entries, and the run ends with "Przerwane" and exit code 255.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/archive_bytes.h"
#include "tests/e2e/harness.h"

namespace zelt::e2e {
namespace {

constexpr std::size_t kKeptSize = 40u << 20;

// Bytes that differ everywhere and are made quickly (splitmix64).
std::string Pattern(std::size_t n, std::uint64_t seed) {
  std::string s(n, '\0');
  std::uint64_t x = seed;
  for (std::size_t i = 0; i < n; i += 8) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    for (std::size_t k = 0; k < 8 && i + k < n; ++k) s[i + k] = static_cast<char>(z >> (8 * k));
  }
  return s;
}

struct Piece {
  std::string name;
  std::string data;
  std::string entry;
};

// Whether the file holds exactly these bytes, compared a megabyte at a time.
bool FileHolds(const std::string& path, const std::vector<const std::string*>& parts) {
  std::ifstream in(path, std::ios::binary);
  std::string chunk;
  for (const std::string* part : parts) {
    for (std::size_t at = 0; at < part->size(); at += chunk.size()) {
      chunk.resize(std::min<std::size_t>(1u << 20, part->size() - at));
      if (!in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()))) return false;
      if (part->compare(at, chunk.size(), chunk) != 0) return false;
    }
  }
  return in.peek() == std::char_traits<char>::eof();
}

TEST(DeleteBreak, ABreakDuringTheCompactionWaitsUntilTheArchiveIsWhole) {
  SKIP_FOR_WINDOWS_PROGRAMS("breaks are sent as POSIX signals");
  Sandbox box;
  std::vector<Piece> pieces;
  const std::vector<std::pair<std::string, std::size_t>> layout = {
      {"GONE0.BIN", 1u << 20},  {"KEEP1.BIN", kKeptSize}, {"GONE2.BIN", 1u << 20},
      {"KEEP3.BIN", kKeptSize}, {"KEEP4.BIN", kKeptSize}, {"KEEP5.BIN", kKeptSize},
      {"KEEP6.BIN", kKeptSize}};
  for (std::size_t i = 0; i < layout.size(); ++i) {
    Piece p{layout[i].first, Pattern(layout[i].second, i + 1), ""};
    p.entry = Entry(p.name, "Archive",
                    FileFields(static_cast<std::uint32_t>(p.data.size()), 0x20, kJune1999) +
                        std::string(1, '\0') + p.data);
    pieces.push_back(std::move(p));
  }
  const std::string head = "Zelm" + Counted("");
  const std::string trailer = std::string(1, '\0') + "Zelm" + U32(0);
  {
    std::ofstream out(box.Path("orig.zel"), std::ios::binary);
    out << head;
    for (const Piece& p : pieces) out << p.entry;
    out << trailer;
  }
  std::vector<const std::string*> expected = {&head};
  for (const Piece& p : pieces)
    if (p.name.starts_with("KEEP")) expected.push_back(&p.entry);
  expected.push_back(&trailer);
  const std::int64_t firstEntry = static_cast<std::int64_t>(head.size());

  // The bytes the finished archive holds at an offset.
  const auto expectedAt = [&](std::int64_t offset, std::size_t n) {
    for (const std::string* part : expected) {
      if (offset < static_cast<std::int64_t>(part->size()))
        return part->substr(static_cast<std::size_t>(offset), n);
      offset -= static_cast<std::int64_t>(part->size());
    }
    return std::string();
  };
  const std::int64_t kept = static_cast<std::int64_t>(head.size() + 5 * pieces[1].entry.size());

  // A break from outside, once the compaction has begun: the first kept entry's name stands
  // where the first entry's did.
  std::filesystem::copy_file(box.Path("orig.zel"), box.Path("a.zel"));
  const std::string want = expectedAt(firstEntry, 16);
  const auto moving = [&] {
    std::ifstream in(box.Path("a.zel"), std::ios::binary);
    in.seekg(firstEntry);
    std::string got(16, '\0');
    in.read(got.data(), 16);
    return got == want;
  };
  RunResult r = box.RunInterrupted({"d", "-n", "a", "GONE*.*"}, moving);
  // The compaction takes long enough for the break to arrive inside it, but a test machine that
  // stalls may deliver it late; the archive must be whole either way.
  if (r.exitCode != 0) {
    EXPECT_EQ(r.exitCode, 255) << r.out;
    EXPECT_TRUE(r.out.ends_with("\nPrzerwane\n")) << r.out;
  }
  EXPECT_TRUE(FileHolds(box.Path("a.zel"), expected));

  // Breaks at known points of the compaction, sent by the test build from inside a read of the
  // archive: every kind of break, early, in the middle and near the end.
  struct Case {
    const char* what;
    int signal;
    std::int64_t readAt;
  } cases[] = {{"SIGINT in the first kept entry", SIGINT, firstEntry + (1 << 20) + 100000},
               {"SIGTERM at two fifths", SIGTERM, kept * 2 / 5},
               {"SIGHUP at four fifths", SIGHUP, kept * 4 / 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::copy_file(box.Path("orig.zel"), box.Path("a.zel"),
                               std::filesystem::copy_options::overwrite_existing);
    const std::string change =
        "a.zel|" + std::to_string(c.readAt) + "|signal:" + std::to_string(c.signal);
    r = box.RunHooked({"d", "-n", "a", "GONE*.*"}, change);
    EXPECT_EQ(r.exitCode, 255) << r.out;
    EXPECT_EQ(r.out,
              kBanner + "Kasuję pliki z paczki a.zel\n\nGONE0.BIN\nGONE2.BIN\n\nPrzerwane\n");
    EXPECT_TRUE(FileHolds(box.Path("a.zel"), expected));
  }

  // What stands in the archive after an interrupted compaction restores byte for byte.
  const RunResult restored = box.Run({"x", "a", "out/"});
  EXPECT_EQ(restored.exitCode, 0) << restored.out;
  for (const Piece& p : pieces) {
    SCOPED_TRACE(p.name);
    if (p.name.starts_with("KEEP")) {
      EXPECT_TRUE(FileHolds(box.Path("out/" + p.name), {&p.data}));
    } else {
      EXPECT_FALSE(box.Exists("out/" + p.name));
    }
  }
}

}  // namespace
}  // namespace zelt::e2e
