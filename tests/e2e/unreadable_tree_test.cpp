// Packing a tree of which parts cannot be read: each part gets its line, the rest is packed, and
// the run ends with exit code 1. Run as an unprivileged user, so that permissions hold.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace zelt::e2e {
namespace {

// The stored names of an archive's entries, read off the listing's lines.
std::vector<std::string> ListedLines(const Sandbox& box, const std::string& archive) {
  const RunResult r = box.Run({"l", archive});
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < r.out.size()) {
    const std::size_t end = r.out.find('\n', start);
    lines.push_back(r.out.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST(UnreadableTree, EveryPartThatCannotBeReadHasItsLine) {
  SKIP_FOR_WINDOWS_PROGRAMS("permission bits");
  Sandbox box;
  box.WriteFile("d/ok.txt", "fine");
  box.WriteFile("d/locked.txt", "no access", 0, 0000);
  box.WriteFile("d/secret/inside.txt", "hidden");
  box.WriteFile("d/listonly/x.txt", "cannot be reached");
  box.WriteFile("d/sub/deeper/y.txt", "y");
  std::filesystem::create_symlink("nowhere", box.Path("d/dangling"));
  chmod(box.Path("d/secret").c_str(), 0000);
  chmod(box.Path("d/listonly").c_str(), 0444);  // names may be read, not what they are
  chmod(box.Path("d/sub/deeper").c_str(), 0000);
  chmod(box.Dir().c_str(), 0777);

  const RunResult r = box.RunAsUnprivileged({"a", "arch", "d"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("\nd/locked.txt <- Błąd otwarcia pliku!\nd/ok.txt\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.substr(0, r.out.find("\nd/locked.txt")),
            kBanner +
                "Tworzę paczkę arch.zel\n\n"
                "d/dangling <- Błąd otwarcia pliku!\n"
                "d/listonly/ <- Błąd odczytu katalogu!\n"
                "d/secret/ <- Błąd odczytu katalogu!\n"
                "d/sub/deeper/ <- Błąd odczytu katalogu!")
      << r.out;

  // What could be read is packed; no unreadable directory is stored as an empty one, and its
  // parent, which held it, is not either.
  const std::vector<std::string> lines = ListedLines(box, "arch");
  const std::string listing = [&] {
    std::string all;
    for (const auto& line : lines) all += line + "\n";
    return all;
  }();
  EXPECT_NE(listing.find("    ok.txt\n"), std::string::npos) << listing;
  for (const char* absent :
       {"secret", "listonly", "deeper", "sub/", "x.txt", "inside.txt", "locked.txt"})
    EXPECT_EQ(listing.find(absent), std::string::npos) << absent << "\n" << listing;

  // A named directory that cannot be read is reported the same way.
  const RunResult named = box.RunAsUnprivileged({"a", "two", "d/secret"});
  EXPECT_EQ(named.exitCode, 1);
  EXPECT_NE(named.out.find("\nd/secret/ <- Błąd odczytu katalogu!\n"), std::string::npos)
      << named.out;
}

}  // namespace
}  // namespace zelt::e2e
