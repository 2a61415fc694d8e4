// The few pieces of the C++ runtime that the stub's code calls, for the stubs that link no C++
// library: the static POSIX stub (musl's C library alone) and the DOS stub.
//
// Code linked into a stub (sfx/ and the archive/, codecs/, fs/ and console/ files it uses) may
// use the standard library only where it is header-only: std::string, std::vector, string_view,
// array, optional, span, bit, algorithm. Their member functions are instantiated in the program
// itself and call out only to operator new and delete and the error functions below. What
// lives out of line in the C++ library is not there: streams, locales, <chrono> clocks,
// threads and atomics waits, the node code of std::set, std::list and std::unordered_map,
// exceptions and RTTI (the stub is built without both). Nor may it include <memory>,
// <chrono>, <thread> or <iostream>: over musl's C headers they pull in the glibc-configured
// locale code and do not compile. The host layer gives what those would have given (the clock
// and its sleep in console/clock_host.h).
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

std::new_handler currentHandler = nullptr;

// A request that cannot be met: the handler the program installed reports it and ends the run.
[[noreturn]] void OutOfMemory() {
  if (currentHandler != nullptr) currentHandler();
  std::abort();
}

void* Allocate(std::size_t size) {
  for (;;) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    if (currentHandler == nullptr) std::abort();
    currentHandler();
  }
}

}  // namespace

namespace std {

new_handler set_new_handler(new_handler handler) noexcept {
  const new_handler previous = currentHandler;
  currentHandler = handler;
  return previous;
}

new_handler get_new_handler() noexcept { return currentHandler; }

// What the containers call where a hosted build would throw. A size past the container's limit
// is a request for more memory than there is; the rest are faults of the program itself.
void __throw_bad_alloc() { OutOfMemory(); }
void __throw_bad_array_new_length() { OutOfMemory(); }
void __throw_length_error(const char*) { OutOfMemory(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_out_of_range(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }

}  // namespace std

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
