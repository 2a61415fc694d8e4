// What the C++ library's threads, locks and atomics come to in a DOS program, which has one
// thread: the packer's block coder and checker name them, and with one thread (fs/threads_dos.cpp)
// they take the sequential path, on which no thread is started and no wait is made.
//
// A lock that no other thread can hold is taken at once, and a notice that no thread waits for
// reaches nobody. Starting a thread, joining one or waiting for a notice can never succeed, so
// they end the program as an abort does. The 386 has no instruction for the atomic operations on
// 8 bytes, nor compare-and-exchange: the compiler calls the functions below, which keep the
// interrupts off for the operation so that a break handler never sees half of one.
#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

extern "C" {
int pthread_mutex_lock(pthread_mutex_t*) { return 0; }
int pthread_mutex_unlock(pthread_mutex_t*) { return 0; }
int pthread_cond_destroy(pthread_cond_t*) { return 0; }
}

namespace std {

thread::_State::~_State() = default;
void thread::_M_start_thread(_State_ptr, void (*)()) { abort(); }
void thread::join() { abort(); }

condition_variable::condition_variable() noexcept = default;
condition_variable::~condition_variable() = default;
void condition_variable::notify_one() noexcept {}
void condition_variable::notify_all() noexcept {}
void condition_variable::wait(unique_lock<mutex>&) { abort(); }

void __throw_system_error(int) { abort(); }
void terminate() noexcept { abort(); }

}  // namespace std

namespace {

std::uint16_t InterruptsOff() {
  std::uint16_t flags;
  asm volatile("pushfw\n\tpopw %0\n\tcli" : "=r"(flags) : : "memory");
  return flags;
}

void RestoreInterrupts(std::uint16_t flags) {
  asm volatile("pushw %0\n\tpopfw" : : "r"(flags) : "memory", "cc");
}

template <typename T>
bool CompareExchange(volatile void* place, void* expected, T desired) {
  const std::uint16_t flags = InterruptsOff();
  T now;
  std::memcpy(&now, const_cast<void*>(place), sizeof now);
  const bool equal = std::memcmp(&now, expected, sizeof now) == 0;
  if (equal) {
    std::memcpy(const_cast<void*>(place), &desired, sizeof desired);
  } else {
    std::memcpy(expected, &now, sizeof now);
  }
  RestoreInterrupts(flags);
  return equal;
}

}  // namespace

// The names the compiler calls them by; the C++ names keep clear of its built-in declarations.
extern "C" {
std::uint64_t AtomicLoad8(const volatile void* place, int) asm("__atomic_load_8");
void AtomicStore8(volatile void* place, std::uint64_t value, int) asm("__atomic_store_8");
std::uint64_t AtomicFetchAdd8(volatile void* place, std::uint64_t value,
                              int) asm("__atomic_fetch_add_8");
bool AtomicCompareExchange8(volatile void* place, void* expected, std::uint64_t desired, int,
                            int) asm("__atomic_compare_exchange_8");
bool AtomicCompareExchange1(volatile void* place, void* expected, std::uint8_t desired, int,
                            int) asm("__atomic_compare_exchange_1");

std::uint64_t AtomicLoad8(const volatile void* place, int) {
  const std::uint16_t flags = InterruptsOff();
  std::uint64_t value;
  std::memcpy(&value, const_cast<const void*>(place), sizeof value);
  RestoreInterrupts(flags);
  return value;
}

void AtomicStore8(volatile void* place, std::uint64_t value, int) {
  const std::uint16_t flags = InterruptsOff();
  std::memcpy(const_cast<void*>(place), &value, sizeof value);
  RestoreInterrupts(flags);
}

std::uint64_t AtomicFetchAdd8(volatile void* place, std::uint64_t value, int) {
  const std::uint16_t flags = InterruptsOff();
  std::uint64_t before;
  std::memcpy(&before, const_cast<const void*>(place), sizeof before);
  const std::uint64_t after = before + value;
  std::memcpy(const_cast<void*>(place), &after, sizeof after);
  RestoreInterrupts(flags);
  return before;
}

bool AtomicCompareExchange8(volatile void* place, void* expected, std::uint64_t desired, int, int) {
  return CompareExchange(place, expected, desired);
}

bool AtomicCompareExchange1(volatile void* place, void* expected, std::uint8_t desired, int, int) {
  return CompareExchange(place, expected, desired);
}
}
