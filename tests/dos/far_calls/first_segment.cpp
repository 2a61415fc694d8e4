// The part of FARCALL.EXE in code segment 0 (far_calls.h), with the start-up and the runtime.
#include <cstddef>

#include "dos/dos.h"
#include "tests/dos/far_calls/far_calls.h"

void Print(const char* label, std::int64_t value) {
  // The space, sign, up to 19 digits and CR LF take 23 bytes, so a label may have at most 25
  // characters.
  char line[48];
  std::size_t n = 0;
  while (label[n] != '\0') line[n] = label[n], ++n;
  line[n++] = ' ';
  if (value < 0) line[n++] = '-', value = -value;
  char digits[20];
  std::size_t d = 0;
  // Digits come out lowest first and are copied back in reverse; testing after the first pass
  // gives 0 its one digit.
  do digits[d++] = static_cast<char>('0' + value % 10);
  while ((value /= 10) != 0);
  while (d > 0) line[n++] = digits[--d];
  line[n++] = '\r';
  line[n++] = '\n';
  zelt::dos::Registers r;
  r.eax = 0x4000;
  r.ebx = 1;
  r.ecx = n;
  r.edx = zelt::dos::Near(line);
  zelt::dos::Int21(r);
}

int Twice(int x) { return 2 * x; }

int DownFirst(int n) { return n == 0 ? 0 : n + DownSecond(n - 1); }

// The addition after the call keeps it from becoming a tail jump, so the 64-bit result has to
// return across the segments.
std::int64_t WideFirst(std::int64_t x) { return WideSecond(x) + 1; }

Triple TripleFirst(int a) {
  Triple t = TripleSecond(a);
  t.c += 1000;
  return t;
}

int SidesOf(const Shape& s) { return s.Sides(); }

namespace {
struct Square : Shape {
  int Sides() const override { return 4; }
};
const Square square;
int TwicePlusThree(int x) { return 2 * x + 3; }
}  // namespace

const Shape& FirstShape() { return square; }

int Apply(int (*f)(int), int x) { return f(x); }

int (*FirstCallback())(int) { return TwicePlusThree; }
