// One window finder, with its tables, for the tests that run the encoder with it.
#pragma once
#include "codecs/lz_window_finder.h"

namespace zelt::testdata {

inline lz::WindowFinder& WindowFinderInstance() {
  static lz::WindowFinder finder;
  static const bool allocated = finder.Allocate();
  (void)allocated;
  return finder;
}

}  // namespace zelt::testdata
