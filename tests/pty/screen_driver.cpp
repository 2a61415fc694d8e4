// A small program built from the console operations, run by the terminal tests under a
// pseudo-terminal (or with its output on a pipe). The first argument picks the scene.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/console_start.h"
#include "console/cursor.h"
#include "console/keyboard.h"
#include "console/output.h"
#include "console/output_stream.h"
#include "console/progress.h"
#include "console/status_area.h"
#include "fs/codepage.h"
#include "fs/platform.h"

namespace zelt {
namespace {

ExitHandler previousHandler = nullptr;

void Cleanup() {
  SetExitHandler(previousHandler);
  ReleaseScreenAtExit();
}

std::string Numbered(std::string_view stem, int n) {
  char digits[8];
  std::snprintf(digits, sizeof digits, " %02d", n);
  return std::string(stem) + digits;
}

// Enters the key mode before saying so, so that a key sent on seeing `text` is never echoed.
void Prompt(std::string_view text) {
  TakeKey();
  WriteLine(text);
}

// Waits for a key outside the console operations, as a program busy with other work would be.
void WaitForKeyElsewhere() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  while (poll(&input, 1, -1) < 0 && errno == EINTR) {
  }
  char key;
  if (read(STDIN_FILENO, &key, 1) != 1) ExitProgram(3);
}

// A screen full of text with the cursor on the last row, then an area and 60 lines with
// progress below it.
void FillAndOpen() {
  for (int i = 1; i <= 24; ++i) WriteLine(Numbered("pre", i));
  WriteText("pre 25");
  OpenStatusArea();
  WriteLine(" open");
  progress.totalBytes = 1000000;
  progress.dataStart = 100;
  for (int i = 1; i <= 60; ++i) {
    WriteLine(Numbered("line", i));
    progress.doneBytes = i * 16000;
    ShowPackProgress(100 + i * 8000);
  }
}

void CloseAndFinish() {
  CloseStatusArea();
  WriteLine();
  ShowSizesLine(1000000, "->", 480108, false, 0);
  WriteLine("after");
  WriteText("end");
}

void Scroll() {
  FillAndOpen();
  Prompt("ready");
  ReadKey();
  CloseAndFinish();
}

void Resize() {
  FillAndOpen();
  Prompt("ready");
  WaitForKeyElsewhere();  // resized here: the text that follows must find the area moved
  for (int i = 1; i <= 30; ++i) WriteLine(Numbered("more", i));
  WriteLine("ready2");
  WaitForKeyElsewhere();
  progress.doneBytes = 990000;
  ShowPackProgress(495100);
  Prompt("ready3");
  ReadKey();  // resized again while waiting for the key
  CloseAndFinish();
}

void Interrupt() {
  WriteLine("first");
  OpenStatusArea();
  WriteLine("second");
  progress.totalBytes = 1000000;
  progress.doneBytes = 16384;
  WriteText(Msg("Pakuję plik"));
  ShowPackProgress(8192);
  FlushOutput();
  for (;;) {  // until a break ends the program
    ReadKey();
    poll(nullptr, 0, 20);
    CheckBreak();
  }
}

// Progress calls as fast as they come for a while, then one final state.
void Burst() {
  using Clock = std::chrono::steady_clock;
  OpenStatusArea();
  progress.totalBytes = 1 << 30;
  const auto start = Clock::now();
  long calls = 0;
  while (calls < 1000 || Clock::now() - start < std::chrono::milliseconds(300)) {
    ++calls;
    progress.doneBytes = static_cast<std::int32_t>(calls % 1000000) * 1000;
    ShowPackProgress(static_cast<std::int32_t>(calls % 1000000) * 500);
  }
  ShowSizesLine(1000000, "->", 500108, true, 0);
  CloseStatusArea();
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  WriteLine("calls " + std::to_string(calls) + " ms " + std::to_string(elapsed));
}

void Keys() {
  Prompt("waiting");
  for (int i = 0; i < 2; ++i) {
    ReadKey();
    WriteLine(TakeKey() ? "extra key" : "one key");
  }
}

}  // namespace
}  // namespace zelt

int main(int argc, char** argv) {
  using namespace zelt;
  InitPlatform();
  StartConsole();
  if (!BuildCommandTail(argc, argv) || argc < 2) return 2;
  previousHandler = SetExitHandler(Cleanup);
  HideCursor();
  const std::string_view scene = argv[1];
  if (scene == "scroll")
    Scroll();
  else if (scene == "resize")
    Resize();
  else if (scene == "interrupt")
    Interrupt();
  else if (scene == "burst")
    Burst();
  else if (scene == "keys")
    Keys();
  else
    ExitProgram(2);
  ExitProgram(kExitOk);
}
