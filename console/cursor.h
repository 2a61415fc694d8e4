// The terminal's cursor: hidden while a command works, shown again at its end.
#pragma once

namespace zelt {

void HideCursor();
void ShowCursor();

}  // namespace zelt
