// The host's own video adapter for the glyph patch.
#pragma once

#include "console/glyph_patch.h"

namespace zelt {

VideoAdapter& HostVideoAdapter();

}  // namespace zelt
