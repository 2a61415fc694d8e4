// The README's examples, run as written: the example block of "Using it" is read from README.md
// itself, each line run in turn on a small tree, and what its comment promises is checked.
// An example without an expectation here fails, so the two cannot drift apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace zelt::e2e {
namespace {

// The lines of the first ```sh block after the line that starts with "Each argument is one
// word", without their comments.
std::vector<std::string> ReadmeExamples() {
  std::ifstream in(std::string(ZELT_SOURCE_DIR) + "/README.md");
  std::string line;
  bool found = false, inBlock = false;
  std::vector<std::string> examples;
  while (std::getline(in, line)) {
    if (!found) {
      found = line.rfind("Each argument is one word", 0) == 0;
    } else if (!inBlock) {
      inBlock = line == "```sh";
    } else if (line == "```") {
      break;
    } else {
      const std::size_t comment = line.find("  #");
      line = line.substr(0, comment);
      line.erase(line.find_last_not_of(' ') + 1);
      examples.push_back(line);
    }
  }
  return examples;
}

// The words of a command line, as the shell splits them: blanks apart, quotes removed.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (const char c : line) {
    if (quote != 0) {
      if (c == quote)
        quote = 0;
      else
        word += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      inWord = true;
    } else if (c == ' ') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

void WriteTree(const Sandbox& box) {
  box.WriteFile("docs/a.txt", "first text\n");
  box.WriteFile("docs/old.bak", "old\n");
  box.WriteFile("docs/y.tmp", "scratch\n");
  box.WriteFile("docs/sub/notes.v2.txt", std::string(5000, 'n') + "\n");
  box.WriteFile("docs/sub/b.v2.bak", "older\n");
  box.WriteFile("docs/sub/x.tmp", "scratch\n");
}

using Check = std::function<void(const Sandbox&, const RunResult&)>;

TEST(ReadmeExamples, EveryExampleRunsAsWrittenAndDoesWhatItsCommentSays) {
  SKIP_FOR_WINDOWS_PROGRAMS("the examples are those of a POSIX shell");
  const auto listed = [](const Sandbox& box) { return box.Run({"l", "backup"}).out; };
  const std::map<std::string, Check> checks = {
      {"zelt a -ml4 backup docs '-x*/*.bak'",
       [&](const Sandbox& box, const RunResult&) {
         const std::string out = listed(box);
         EXPECT_TRUE(Has(out, "notes.v2.txt") && Has(out, "a.txt")) << out;
         EXPECT_FALSE(Has(out, ".bak")) << out;
       }},
      {"zelt l backup '*/*.txt' '*/*.*.txt'",
       [](const Sandbox&, const RunResult& r) {
         EXPECT_TRUE(Has(r.out, "notes.v2.txt") && Has(r.out, "a.txt")) << r.out;
         EXPECT_FALSE(Has(r.out, ".tmp")) << r.out;
       }},
      {"zelt t backup",
       [](const Sandbox&, const RunResult& r) {
         EXPECT_TRUE(Has(r.out, "Paczka jest w porządku")) << r.out;
       }},
      {"zelt r backup rescued",
       [](const Sandbox& box, const RunResult&) {
         EXPECT_TRUE(Has(box.Run({"l", "rescued"}).out, "notes.v2.txt"));
       }},
      {"zelt x backup out/",
       [](const Sandbox& box, const RunResult&) {
         EXPECT_EQ(box.ReadFile("out/docs/sub/notes.v2.txt"),
                   box.ReadFile("docs/sub/notes.v2.txt"));
       }},
      {"zelt e backup ./ docs",
       [](const Sandbox& box, const RunResult&) {
         EXPECT_EQ(box.ReadFile("notes.v2.txt"), box.ReadFile("docs/sub/notes.v2.txt"));
         EXPECT_EQ(box.ReadFile("a.txt"), "first text\n");
       }},
      {"zelt d backup '*/*.tmp'",
       [&](const Sandbox& box, const RunResult&) {
         const std::string out = listed(box);
         EXPECT_FALSE(Has(out, ".tmp")) << out;
         EXPECT_TRUE(Has(out, "a.txt")) << out;
       }},
      {"zelt a -szeltsfx setup docs",
       [](const Sandbox& box, const RunResult&) { EXPECT_NE(box.ModeOf("setup.exe") & 0100, 0u); }},
      // Run where the archive is to be unpacked: a copy in a directory of its own.
      {"./setup.exe x",
       [](const Sandbox& box, const RunResult&) {
         EXPECT_EQ(box.ReadFile("elsewhere/docs/sub/notes.v2.txt"),
                   box.ReadFile("docs/sub/notes.v2.txt"));
       }},
  };

  const std::vector<std::string> examples = ReadmeExamples();
  ASSERT_FALSE(examples.empty()) << "no example block found in README.md";
  Sandbox box;
  WriteTree(box);
  for (const std::string& example : examples) {
    SCOPED_TRACE(example);
    const auto check = checks.find(example);
    ASSERT_NE(check, checks.end()) << "an example without an expectation in this test";
    std::vector<std::string> words = Words(example);
    RunResult r;
    if (words[0] == "zelt") {
      r = box.Run({words.begin() + 1, words.end()});
    } else {
      ASSERT_EQ(words[0], "./setup.exe");
      box.WriteFile("elsewhere/setup.exe", box.ReadFile("setup.exe"), 0, 0755);
      r = box.Run({words.begin() + 1, words.end()}, "elsewhere", box.Path("elsewhere/setup.exe"));
    }
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    check->second(box, r);
  }
  EXPECT_EQ(examples.size(), checks.size()) << "an expectation whose example is gone";
}

// The rules the README states beside its examples.
TEST(ReadmeExamples, TheDestinationIsAWordEndingInASlashAndOptionValuesAreGlued) {
  SKIP_FOR_WINDOWS_PROGRAMS("the examples are those of a POSIX shell");
  Sandbox box;
  WriteTree(box);
  ASSERT_EQ(box.Run({"a", "backup", "docs"}).exitCode, 0);
  // Without the slash the word is a mask that selects nothing.
  const RunResult x = box.Run({"x", "backup", "out"});
  EXPECT_EQ(x.exitCode, 0) << x.out;
  EXPECT_FALSE(box.Exists("out"));
  EXPECT_FALSE(Has(x.out, "a.txt")) << x.out;
  // A blank after -x: nothing is excluded and the mask is one more name to pack.
  const RunResult a = box.Run({"a", "blank", "docs", "-x", "*/*.bak"});
  EXPECT_TRUE(Has(a.out, "docs/old.bak")) << a.out;
  const RunResult glued = box.Run({"a", "glued", "docs", "-x*/*.bak"});
  EXPECT_FALSE(Has(glued.out, ".bak")) << glued.out;
}

}  // namespace
}  // namespace zelt::e2e
