// FARCALL.EXE: a program whose code lies in two segments (first_segment.cpp in segment 0,
// second_segment.cpp in segment 1) and whose calls cross between them in every form the
// compiler emits: direct calls and tail jumps both ways, recursion that crosses at every level,
// virtual calls, function pointers, results of 64 bits and structures returned through a hidden
// pointer, a static constructor of segment 1 run by the start-up in segment 0, and main in
// segment 1, whose result ends the program through the start-up.
#pragma once
#include <cstdint>

struct Shape {
  virtual int Sides() const = 0;
};

struct Triple {
  int a, b, c;
};

// Segment 0.
void Print(const char* label, std::int64_t value);
int Twice(int x);
int DownFirst(int n);
std::int64_t WideFirst(std::int64_t x);
Triple TripleFirst(int a);
int SidesOf(const Shape& s);
const Shape& FirstShape();
int Apply(int (*f)(int), int x);
int (*FirstCallback())(int);

// Segment 1.
int DownSecond(int n);
std::int64_t WideSecond(std::int64_t x);
Triple TripleSecond(int a);
