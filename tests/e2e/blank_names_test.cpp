// Arguments that hold blanks: each one names one file, mask or directory in every command. The
// tree also holds the names that splitting those arguments at their blanks would give, so a
// command that splits them picks up the wrong files.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/e2e/harness.h"

namespace zelt::e2e {
namespace {

// Every file below `root`, as paths relative to it.
std::set<std::string> FilesBelow(const Sandbox& box, const std::string& root) {
  std::set<std::string> files;
  const std::filesystem::path base = box.Path(root);
  if (!std::filesystem::exists(base)) return files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(base))
    if (e.is_regular_file()) files.insert(e.path().lexically_relative(base).string());
  return files;
}

void MakeTree(const Sandbox& box) {
  for (const char* name :
       {"my file.txt", "my", "file.txt", "old notes/a b.txt", "old/a", "notes/b.txt", "a", "b.txt"})
    box.WriteFile(name, name);
}

TEST(BlankNames, EveryCommandTakesAnArgumentAsOneWord) {
  Sandbox box;
  MakeTree(box);

  RunResult r = box.Run({"a", "my arch", "my file.txt", "old notes"});
  EXPECT_EQ(r.out, kBanner +
                       "Tworzę paczkę my arch.zel\n\nmy file.txt\nold notes/a b.txt\n\n"
                       "      1 kB   ->      1 kB\n");
  EXPECT_EQ(r.exitCode, 0);

  r = box.Run({"x", "my arch", "out dir/"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(FilesBelow(box, "out dir"),
            (std::set<std::string>{"my file.txt", "old notes/a b.txt"}));
  EXPECT_EQ(box.ReadFile("out dir/old notes/a b.txt"), "old notes/a b.txt");

  r = box.Run({"e", "my arch", "flat out/", "old notes/a b.txt"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(FilesBelow(box, "flat out"), (std::set<std::string>{"a b.txt"}));

  r = box.Run({"l", "my arch", "my file.txt"});
  EXPECT_NE(r.out.find("    my file.txt\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("a b.txt"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1 plik  \n"), std::string::npos) << r.out;

  r = box.Run({"d", "my arch", "my file.txt"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  box.Run({"x", "my arch", "after delete/"});
  EXPECT_EQ(FilesBelow(box, "after delete"), (std::set<std::string>{"old notes/a b.txt"}));
}

TEST(BlankNames, ExclusionsAndCommentFiles) {
  Sandbox box;
  MakeTree(box);
  box.WriteFile("my comment.txt", "Komentarz");

  // Exclusions in the add command, and the comment file named with a blank.
  RunResult r = box.Run({"a", "all", ".", "-xold notes", "-xmy file.txt", "-zmy comment.txt"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  r = box.Run({"x", "all", "out/", ".", "-zsaved comment.txt"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(box.ReadFile("saved comment.txt"), "Komentarz");
  EXPECT_EQ(FilesBelow(box, "out"), (std::set<std::string>{"my", "file.txt", "old/a", "notes/b.txt",
                                                           "a", "b.txt", "my comment.txt"}));

  // An exclusion before the archive name keeps its blank when it moves behind the masks.
  box.Run({"a", "top", "my file.txt", "my", "file.txt", "a"});
  r = box.Run({"-xmy file.txt", "d", "top", "*.*"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  box.Run({"x", "top", "kept/"});
  EXPECT_EQ(FilesBelow(box, "kept"), (std::set<std::string>{"my file.txt"}));

  // Extraction masks with an exclusion that holds a blank.
  box.Run({"a", "both", "old notes", "notes"});
  box.Run({"x", "both", "two/", "*/*.txt", "-xold notes/a b.txt"});
  EXPECT_EQ(FilesBelow(box, "two"), (std::set<std::string>{"notes/b.txt"}));
}

}  // namespace
}  // namespace zelt::e2e
