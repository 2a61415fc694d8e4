// The part of FARCALL.EXE in code segment 1 (far_calls.h), main among it: each line it prints
// is a result that came back across the segments.
#include "tests/dos/far_calls/far_calls.h"

namespace {
// Set by a static constructor in this segment, which calls into segment 0.
int constructed = 0;
struct Constructed {
  Constructed() { constructed = Twice(21); }
} constructedOnce;

struct Pentagon : Shape {
  int Sides() const override { return 5; }
};
const Pentagon pentagon;

int PlusHundred(int x) { return x + 100; }
}  // namespace

int DownSecond(int n) { return n == 0 ? 0 : n + DownFirst(n - 1); }

std::int64_t WideSecond(std::int64_t x) { return x * 3 + 0x100000000LL; }

Triple TripleSecond(int a) { return {a, a * 2, a * 3}; }

int main(int, char**) {
  Print("constructor", constructed);
  Print("depth", DownFirst(40));
  Print("virtual", SidesOf(pentagon) * 10 + FirstShape().Sides());
  Print("pointer", Apply(PlusHundred, 7) * 1000 + FirstCallback()(100));
  Print("wide", WideFirst(0x123456789LL));
  const Triple t = TripleFirst(7);
  Print("triple", (t.a * 100 + t.b) * 10000 + t.c);
  return 7;
}
