// Which stored names may be restored at all.
#pragma once
#include <string_view>

namespace zelt {

// Whether a stored name, already brought into stored form, names a place below the destination:
// not empty, no leading '\', no ".." component, no ':' and no '/'.
bool IsSafeOutputName(std::string_view name);

}  // namespace zelt
