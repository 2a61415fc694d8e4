// The buffered stream beneath the console output: the bytes for standard output wait here and go
// out in large writes; on a terminal every line end sends them. A write that fails because
// standard output was closed ends the program through the exit cleanup, never with a crash.
#pragma once
#include <string_view>

namespace zelt {

// Adds bytes already in the host's encoding; text goes through console/output.h, which sees to
// the screen first.
void AppendOutput(std::string_view hostBytes);
// Adds a line end; on a terminal the line goes out at once.
void AppendLineEnd();
void FlushOutput();
// Terminal control bytes of the console layer: sent at once, together with the text buffered
// before them, in one write. There is no break check inside, so a sequence goes out whole; the
// caller checks for a break first. Text does not go through here.
void WriteControl(std::string_view hostBytes);

// Whether text was written since the last line end.
bool LineOpen();

bool OutputIsTerminal();
// A terminal that takes the status area's control sequences; on any other output (a file, a
// pipe, TERM=dumb, no TERM) the status area draws nothing and no escape sequence is written.
bool OutputTakesScreenControl();
bool InputIsTerminal();

// Exit code used when standard output went away under the program.
constexpr int kExitOutputClosed = 1;

}  // namespace zelt
