// A failure while restoring one entry is answered on that entry's line and leaves nothing
// behind for the entries after it.
#include <gtest/gtest.h>

#include "tests/e2e/harness.h"
#include "tests/e2e/sfx_archive.h"

namespace zelt::e2e {
namespace {

using sfx::StoredFile;

// A file stands where the first entry's directory would have to be made.
TEST(RestoreErrors, ADirectoryThatCannotBeMadeTouchesNoOtherEntry) {
  const std::vector<std::string> entries = {
      StoredFile("F\\X.TXT", "under f"), StoredFile("G.TXT", "good g"),
      StoredFile("F\\Y.TXT", "under f too"), StoredFile("H.TXT", "good h")};
  const std::string lines =
      "F/X.TXT <- Błąd utworzenia pliku!\nG.TXT\nF/Y.TXT <- Błąd utworzenia pliku!\nH.TXT\n";
  Sandbox box;
  box.WriteFile("arch.zel", Archive(entries));
  box.WriteFile("out/F", "a file, not a directory");
  RunResult r = box.Run({"x", "../arch"}, "out");
  EXPECT_NE(r.out.find("\n\n" + lines + "\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(box.ReadFile("out/G.TXT"), "good g");
  EXPECT_EQ(box.ReadFile("out/H.TXT"), "good h");
  EXPECT_EQ(box.ReadFile("out/F"), "a file, not a directory");
  EXPECT_EQ(box.List("out"), (std::vector<std::string>{"F", "G.TXT", "H.TXT"}));

  sfx::WriteSelfExtractor(box, "self.exe", "", entries);
  box.WriteFile("stub/F", "a file, not a directory");
  r = box.Run({"x"}, "stub", box.Path("self.exe"));
  EXPECT_EQ(r.out, sfx::Banner("self") + "\n" + lines);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(box.List("stub"), (std::vector<std::string>{"F", "G.TXT", "H.TXT"}));
}

// A disk that takes only 1 kB per file: a small file whose bytes the write buffer holds until the
// end fails there, and is neither left behind empty nor reported as restored.
TEST(RestoreErrors, AFileThatDoesNotFitOnTheDiskIsNotLeftAndItsLineSaysSo) {
  SKIP_FOR_WINDOWS_PROGRAMS("the file-size limit of a POSIX process");
  const std::vector<std::string> entries = {StoredFile("BIG.TXT", std::string(3000, 'b')),
                                            StoredFile("SMALL.TXT", "small")};
  const std::string lines = "BIG.TXT <- Błąd utworzenia pliku!\nSMALL.TXT\n";
  Sandbox box;
  box.WriteFile("arch.zel", Archive(entries));
  box.MakeDir("out");
  RunResult r = box.RunWithFileSizeLimit({"x", "../arch"}, 1024, "out");
  EXPECT_NE(r.out.find("\n\n" + lines + "\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(box.List("out"), (std::vector<std::string>{"SMALL.TXT"}));

  // An older file of that name stays as it was.
  box.WriteFile("out/BIG.TXT", "older", UtcTime(1990, 1, 1, 0, 0, 0));
  r = box.RunWithFileSizeLimit({"x", "-a", "../arch"}, 1024, "out");
  EXPECT_NE(r.out.find("\n\n" + lines + "\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(box.ReadFile("out/BIG.TXT"), "older");
  EXPECT_EQ(box.List("out"), (std::vector<std::string>{"BIG.TXT", "SMALL.TXT"}));

  sfx::WriteSelfExtractor(box, "self.exe", "", entries);
  box.MakeDir("stub");
  r = box.RunWithFileSizeLimit({"x"}, 1024, "stub", box.Path("self.exe"));
  EXPECT_EQ(r.out, sfx::Banner("self") + "\n" + lines);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(box.List("stub"), (std::vector<std::string>{"SMALL.TXT"}));
}

}  // namespace
}  // namespace zelt::e2e
