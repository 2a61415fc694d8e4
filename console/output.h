// Console output: the system's code page 852 text written to standard output as UTF-8.
// Output is buffered; on a terminal every line end flushes. A write that fails because standard
// output was closed ends the program through the exit cleanup, never with a crash.
#pragma once
#include <string_view>

namespace zelt {

void WriteText(std::string_view cp852);
// A name or path, from an archive, the disk or the command line: the system's backslash is shown
// as the host's separator, and every control character (below 20h, and 7Fh) as '?', so that no
// name can break its line or steer the terminal.
void WriteName(std::string_view cp852);
// A name in the host's own spelling, one that has no code page 852 form, shown as it is but for its
// control characters (C0, 7Fh and C1) and the bytes that are not UTF-8, which show as '?'.
void WriteHostName(std::string_view hostBytes);
void WriteLine(std::string_view cp852 = {});  // the text and a line end
void WriteRaw(std::string_view hostBytes);    // text already in the host's encoding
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
