// Contents for test files: incompressible bytes and compressible text.
#pragma once
#include <random>
#include <string>

namespace zelt::e2e {

inline std::string Random(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

inline std::string Text(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; s.size() < n; ++i) s += "linia " + std::to_string(i % 97) + " tekstu\n";
  s.resize(n);
  return s;
}

}  // namespace zelt::e2e
