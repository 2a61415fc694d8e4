// Which stored names may be restored at all.
#pragma once
#include <string_view>

namespace zelt {

// Whether a stored name, already brought into stored form, names a place below the destination:
// not empty, no leading '\', no ".." component, no ':' and no '/'; on a host with DOS devices
// also no component that IsReservedOnDosHosts.
bool IsSafeOutputName(std::string_view name);

// A component that a DOS or Windows host cannot hold as a file of its own: a device name (CON,
// PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, CONIN$, CONOUT$, CLOCK$; alone or with an
// extension, any case, blanks before the extension), or a name ending in a dot or a blank, which
// the system would cut. Elsewhere these are ordinary names.
bool IsReservedOnDosHosts(std::string_view component);
#if defined(_WIN32) || defined(ZELT_DOS)
inline constexpr bool kHostHasDosDevices = true;
#else
inline constexpr bool kHostHasDosDevices = false;
#endif

}  // namespace zelt
