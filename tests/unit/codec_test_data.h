// Test blocks for the codec tests: kinds of data that exercise different match and run shapes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zelt::testdata {

using Bytes = std::vector<std::uint8_t>;

inline Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline Bytes Random(std::size_t n, std::uint32_t seed, unsigned alphabet = 256) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng() % alphabet);
  return out;
}

// Words drawn with a skewed frequency, spaces, newlines and indentation: text-like repeats.
inline Bytes Text(std::size_t n, std::uint32_t seed) {
  static const char* const kWords[] = {
      "the",         "of",      "and",
      "a",           "to",      "in",
      "is",          "you",     "that",
      "it",          "he",      "was",
      "for",         "on",      "are",
      "as",          "with",    "his",
      "they",        "struct",  "return",
      "const",       "int",     "void",
      "static",      "inline",  "block",
      "encoder",     "decoder", "length",
      "window",      "match",   "#include <stdint.h>",
      "std::size_t", "{",       "}",
      "();",         "==",
  };
  constexpr std::size_t kCount = sizeof(kWords) / sizeof(kWords[0]);
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) {
    const std::size_t a = rng() % kCount;
    const std::size_t b = rng() % kCount;
    s += kWords[a < b ? a : b];
    const unsigned r = rng() % 16;
    if (r == 0) {
      s += "\n";
      s.append(rng() % 3 * 4, ' ');
    } else {
      s += r == 1 ? ", " : " ";
    }
  }
  s.resize(n);
  return FromText(s);
}

// Runs of equal bytes with random lengths (1 to 300), a few byte values.
inline Bytes Runs(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < n) {
    const std::uint8_t value = static_cast<std::uint8_t>(rng() % 4 * 37);
    std::size_t length = 1 + rng() % (rng() % 4 == 0 ? 300 : 6);
    out.insert(out.end(), length, value);
  }
  out.resize(n);
  return out;
}

// A random pattern repeated, with an occasional changed byte.
inline Bytes Periodic(std::size_t n, std::size_t period, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes pattern = Random(period, seed + 1);
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = pattern[i % period];
    if (rng() % 500 == 0) out[i] = static_cast<std::uint8_t>(rng());
  }
  return out;
}

// Records like those of a program image: small little-endian numbers, zero padding, repeated
// opcode-like sequences.
inline Bytes Binary(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out;
  std::uint32_t counter = 0x1000;
  while (out.size() < n) {
    switch (rng() % 5) {
      case 0:
        out.insert(out.end(), rng() % 64, 0);
        break;
      case 1:
        counter += rng() % 32;
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(counter >> (8 * i)));
        break;
      case 2: {
        static const std::uint8_t kCode[] = {0x55, 0x48, 0x89, 0xE5, 0x48, 0x83, 0xEC, 0x10};
        out.insert(out.end(), kCode, kCode + 1 + rng() % 8);
        break;
      }
      case 3:
        out.push_back(static_cast<std::uint8_t>(rng()));
        break;
      default:
        out.push_back(0xFF);
        out.push_back(static_cast<std::uint8_t>(rng() % 8));
        break;
    }
  }
  out.resize(n);
  return out;
}

// Long zero runs broken by single distinct bytes: many equally long candidates.
inline Bytes ZeroRuns(std::size_t n, std::size_t spacing, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out(n, 0);
  for (std::size_t i = spacing; i < n; i += spacing) {
    out[i] = static_cast<std::uint8_t>(1 + rng() % 255);
  }
  return out;
}

}  // namespace zelt::testdata
