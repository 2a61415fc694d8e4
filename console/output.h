// Console output: the system's code page 852 text written to standard output as UTF-8, through
// the buffered stream of console/output_stream.h. Before any text, the status area is brought
// in line with the terminal's present size, so that the text scrolls where it should.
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

}  // namespace zelt
