// The command line as the settings see it: options, the command letter and the word list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/layout.h"
#include "fs/command_tail.h"
#include "fs/platform.h"
#include "packer/driver.h"
#include "select/command_settings.h"

namespace zelt {
namespace {

// Passes a program name and `args` to BuildCommandTail and returns the command letter; the other
// results are left in the global settings, where the tests look. `args` is a copy because argv
// needs writable characters.
char Read(std::vector<std::string> args) {
  std::vector<char*> argv{const_cast<char*>("zelt")};
  for (auto& a : args) argv.push_back(a.data());
  EXPECT_TRUE(BuildCommandTail(static_cast<int>(argv.size()), argv.data()));
  return ReadCommandLine();
}

struct Case {
  std::vector<std::string> args;
  char command;
  std::string method;
  unsigned blockSize;
  std::string selection;
};

// The rows share one global settings object, so they also show that nothing carries over: after
// `-b32` has given 32768, the row with a separate `32` expects 16384 again, and the number as a
// word.
TEST(Options, SettingsFromTheCommandLine) {
  // The byte that marks an exclusion: `-x*.bak` enters the selection as `*.bak`, this byte and the
  // closing blank. A bare `-x` adds no word.
  const std::string x = std::string(1, '\x18');
  const std::vector<Case> cases = {
      {{"a", "arch"}, 'A', LzDescriptor(0), 16384, "arch "},
      {{"-ML4", "a"}, 'A', LzDescriptor(4), 16384, ""},
      {{"a", "-ml4"}, 'A', LzDescriptor(4), 16384, ""},
      {{"a", "-ml8"}, 'A', LzDescriptor(8), 16384, ""},
      {{"a", "-ml9"}, 'A', LzDescriptor(0), 16384, "9 "},
      {{"a", "-c0"}, 'A', "", 16384, ""},
      {{"a", "-mr"}, 'A', RleDescriptor(), 16384, ""},
      {{"am0", "arch"}, 'A', "", 16384, "arch "},
      {{"-m0", "a", "arch"}, 'A', "", 16384, "arch "},
      {{"a", "-b"}, 'A', LzDescriptor(0), 16384, ""},
      {{"a", "-b1"}, 'A', LzDescriptor(0), 1024, ""},
      {{"a", "-b32"}, 'A', LzDescriptor(0), 32768, ""},
      {{"a", "-b", "32"}, 'A', LzDescriptor(0), 16384, "32 "},
      {{"a", "-x"}, 'A', LzDescriptor(0), 16384, ""},
      {{"a", "-x*.bak", "arch", "-xb"},
       'A',
       LzDescriptor(0),
       16384,
       "*.bak" + x + " arch b" + x + " "},
      {{"x", "arch", "out/", "docs/*.txt"}, 'X', LzDescriptor(0), 16384, "arch out\\ docs\\*.txt "},
      {{"a", "-ab"}, 'A', LzDescriptor(0), 16384, "b "},  // a complete option, then a word
      {{"l", "a-b.zel"}, 'L', LzDescriptor(0), 16384, "a-b.zel "},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(Read(c.args), c.command) << joined;
    EXPECT_EQ(settings.method, c.method) << joined;
    EXPECT_EQ(settings.blockSize, c.blockSize) << joined;
    EXPECT_EQ(settings.selection, c.selection) << joined;
  }
}

TEST(Options, FlagsAndNames) {
  Read({"a", "-a", "-n", "-l", "-zopis.txt", "arch"});
  EXPECT_TRUE(settings.processAll);
  EXPECT_TRUE(settings.inPlace);
  EXPECT_TRUE(settings.noLongNames);
  EXPECT_EQ(settings.commentFile, "opis.txt");
  EXPECT_EQ(settings.selection, "arch ");

  Read({"a", "-z", "arch"});
  EXPECT_EQ(settings.commentFile, "");  // a bare -z names no file
  EXPECT_EQ(settings.selection, "arch ");

  // A blank inside an argument stays in the word: the names keep it, the list carries it.
  Read({"a", "-zmy comment.txt", "my arch", "-xold\tnotes"});
  EXPECT_EQ(settings.commentFile, "my comment.txt");
  // Inside a word a blank is held as 0x1f and a tab as 0x1e, so that a plain blank only ends
  // words. The literal is split because the `a` of `arch` would otherwise count as another hex
  // digit of the escape.
  EXPECT_EQ(settings.selection,
            "my\x1f"
            "arch old\x1enotes\x18 ");
  EXPECT_EQ(WordText(settings.selection), "my arch old\tnotes\x18 ");

  Read({"a", "arch"});
  EXPECT_EQ(settings.commentFile, kNoCommentFile);
  EXPECT_FALSE(settings.processAll);
}

TEST(Options, StubFileNames) {
  const std::string own = OwnProgramPath();
  // The + 1 keeps the trailing `\`; if there were none, npos + 1 is 0 and the directory is empty.
  const std::string ownDir = own.substr(0, own.rfind('\\') + 1);
  Read({"a", "-s", "arch"});
  EXPECT_EQ(settings.stubFile, own);
  // The second `-` ends `-s` without a name and starts the option `a`, hence processAll.
  Read({"a", "-s-a", "arch"});
  EXPECT_EQ(settings.stubFile, own);
  EXPECT_TRUE(settings.processAll);
  // A bare name gets the program's directory and `.sfx`. Below, a name with a path keeps that
  // path, and `y.exe` keeps its extension.
  Read({"a", "-sx", "arch"});
  EXPECT_EQ(settings.stubFile, ownDir + "x.sfx");
  Read({"a", "-s./x", "arch"});
  EXPECT_EQ(settings.stubFile, ".\\x.sfx");
  Read({"a", "-sc:/y.exe", "arch"});
  EXPECT_EQ(settings.stubFile, "c:\\y.exe");
  Read({"a", "-s./my stub", "arch"});
  EXPECT_EQ(settings.stubFile, ".\\my stub.sfx");
}

}  // namespace
}  // namespace zelt
