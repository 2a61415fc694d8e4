// What the Windows platform services offer beyond fs/platform.h.
#pragma once
#include "fs/windows_api.h"

namespace zelt {

// The console's break handler that InitPlatform installs: notes the break and answers TRUE.
BOOL WINAPI NoteConsoleBreak(DWORD event);

}  // namespace zelt
