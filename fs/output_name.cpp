#include "fs/output_name.h"

namespace zelt {
namespace {

constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

}  // namespace

bool IsReservedOnDosHosts(std::string_view component) {
  if (component.empty()) return false;
  // The system drops a final dot or blank: "a." and "a " would both become "a".
  if (component.back() == '.' || component.back() == ' ') return true;
  // A device answers to its name with any extension, and with blanks before the extension.
  std::string_view base = component.substr(0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  for (const std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
    if (SameLetters(base, device)) return true;
  return base.size() == 4 &&
         (SameLetters(base.substr(0, 3), "COM") || SameLetters(base.substr(0, 3), "LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

bool IsSafeOutputName(std::string_view name) {
  if (name.empty() || name[0] == '\\') return false;
  // A control character (a zero byte above all) would make the host see another name.
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  if (name.find(':') != std::string_view::npos || name.find('/') != std::string_view::npos)
    return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('\\', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view component = name.substr(start, end - start);
    if (component == "..") return false;
    if (kHostHasDosDevices && component != "." && IsReservedOnDosHosts(component)) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace zelt
