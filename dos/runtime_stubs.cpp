// What the compiler and the C library's users expect besides memory and the C++ allocation of
// sfx/cxx_runtime.cpp: abort, and the hooks of static objects.
#include <cstdint>

extern "C" {

// As an abort ends a DOS program: exit code 3.
[[noreturn]] void abort() {
  asm volatile("int $0x21" : : "a"(0x4C03));
  __builtin_unreachable();
}

// Static objects are never destroyed: the program ends through DOS, not by returning.
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
void* __dso_handle = nullptr;
[[noreturn]] void __cxa_pure_virtual() { abort(); }

}  // extern "C"
