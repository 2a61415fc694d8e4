// The C memory functions that the compiler and the standard headers call. Built with
// -fno-tree-loop-distribute-patterns, or the compiler would turn these loops back into calls to
// the functions themselves. Bulk copies and fills go by the string instructions.
#include <cstddef>
#include <cstdint>

#include "dos/dos.h"

extern "C" {

void* memcpy(void* destination, const void* source, std::size_t n) {
  zelt::dos::CheckSegmentRange(reinterpret_cast<std::uint32_t>(destination), n);
  zelt::dos::CheckSegmentRange(reinterpret_cast<std::uint32_t>(source), n);
  void* d = destination;
  asm volatile("rep movsb" : "+D"(d), "+S"(source), "+c"(n) : : "memory");
  return destination;
}

void* memmove(void* destination, const void* source, std::size_t n) {
  auto* d = static_cast<unsigned char*>(destination);
  const auto* s = static_cast<const unsigned char*>(source);
  if (d <= s || d >= s + n) return memcpy(destination, source, n);
  zelt::dos::CheckSegmentRange(reinterpret_cast<std::uint32_t>(destination), n);
  while (n != 0) {
    --n;
    d[n] = s[n];
  }
  return destination;
}

void* memset(void* destination, int value, std::size_t n) {
  zelt::dos::CheckSegmentRange(reinterpret_cast<std::uint32_t>(destination), n);
  void* d = destination;
  asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
  return destination;
}

int memcmp(const void* a, const void* b, std::size_t n) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (std::size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

void* memchr(const void* s, int c, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(s);
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(p + i);
  return nullptr;
}

std::size_t strlen(const char* s) {
  std::size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

}  // extern "C"
