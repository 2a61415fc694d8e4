// The comment saved with -zfile on extraction: whole, or not at all and said so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/archive_bytes.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/test_data.h"

namespace zelt::e2e {
namespace {

std::string CommentEntry(const std::string& text) {
  return Entry(
      "Comment", "Comment",
      Field("Size", U16(static_cast<std::uint16_t>(text.size()))) + std::string(1, '\0') + text);
}

std::string FileEntry(const std::string& name, const std::string& data) {
  return Entry(name, "Archive",
               FileFields(static_cast<std::uint32_t>(data.size()), 0x20, kJune1999) +
                   std::string(1, '\0') + data);
}

TEST(CommentFile, ACommentThatCannotBeWrittenWholeIsNotLeftAndItsLineSaysSo) {
  SKIP_FOR_WINDOWS_PROGRAMS("the file-size limit of a POSIX process");
  Sandbox box;
  const std::string comment = Text(5000);
  box.WriteFile("arch.zel", Archive({CommentEntry(comment), FileEntry("a.txt", "small")}));

  // A disk that takes only 1 kB per file.
  RunResult r = box.RunWithFileSizeLimit({"x", "-znote.txt", "arch", "a.txt"}, 1024);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("\n\nnote.txt <- Błąd utworzenia pliku!\na.txt\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(box.List(), (std::vector<std::string>{"a.txt", "arch.zel"}));

  // An older comment file stays as it was.
  box.WriteFile("note.txt", "older");
  r = box.RunWithFileSizeLimit({"x", "-a", "-znote.txt", "arch", "a.txt"}, 1024);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(box.ReadFile("note.txt"), "older");
  EXPECT_EQ(box.List(), (std::vector<std::string>{"a.txt", "arch.zel", "note.txt"}));

  // A comment file that cannot be created at all.
  r = box.Run({"x", "-zmissing/note.txt", "arch"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("\n\nmissing/note.txt <- Błąd utworzenia pliku!\n"), std::string::npos)
      << r.out;

  // With room enough, the whole comment is written and the run ends with 0.
  r = box.Run({"x", "-znote.txt", "arch"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(box.ReadFile("note.txt"), comment);
}

}  // namespace
}  // namespace zelt::e2e
