// Without a terminal, or on one that takes no control sequences (TERM=dumb or no TERM), there is
// no status area: plain lines only, never an escape sequence.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>

#include "tests/pty/pty_screen.h"

namespace zelt::test {
namespace {

// Builds one line for each number from `from` to `to`, both included: ("pre", 1, 24) gives "pre
// 01" to "pre 24". The 32-byte buffer holds a stem of up to 27 characters with a two-digit number;
// a longer one would be cut and lose its newline.
std::string NumberedLines(const std::string& stem, int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%s %02d\n", stem.c_str(), i);
    out += line;
  }
  return out;
}

// Mirrors the driver's scroll scene. "pre 25" and " open" are separate writes, joined on one line
// although the area opens between them. 1000000 / 1024 rounds to 977 and 480108 / 1024 to 469;
// "end" has no newline.
const std::string kScrollText = NumberedLines("pre", 1, 24) + "pre 25 open\n" +
                                NumberedLines("line", 1, 60) +
                                "ready\n\n    977 kB   ->    469 kB\nafter\nend";

TEST(ConsoleWithoutTerminal, PrintsOnlyTheTextAndTheFinalSizeLine) {
  const PipedRun run = RunPiped("scroll");
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.output, kScrollText);
}

TEST(ConsoleWithoutTerminal, ATerminalWithoutControlSequencesGetsThePlainText) {
  for (const char* term : {"dumb", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(term == nullptr ? "TERM unset" : term);
    PtyScreen screen(25, 80);
    screen.Start("scroll", term);
    ASSERT_TRUE(screen.WaitUntil([&] { return screen.Raw().find("ready") != std::string::npos; }));
    screen.Type("k");
    ASSERT_EQ(screen.WaitExit(), 0);
    std::string text = screen.Raw();
    // The terminal turns each "\n" into "\r\n"; erasing one character at the match drops just the
    // "\r".
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    EXPECT_EQ(text, kScrollText);
  }
}

TEST(ConsoleWithoutTerminal, InterruptedCommandSaysSo) {
  bool sent = false;
  const PipedRun run = RunPiped("interrupt", [&](pid_t child, const std::string& output) {
    // The callback gets all output so far, so the text keeps matching once seen; `sent` limits it
    // to one signal.
    if (!sent && output.find("Pakuję plik") != std::string::npos) {
      kill(child, SIGINT);
      sent = true;
    }
  });
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.output, "first\nsecond\nPakuję plik\nPrzerwane\n");
}

}  // namespace
}  // namespace zelt::test
