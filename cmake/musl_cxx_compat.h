// Forced in front of every file of the static stub, which is compiled over musl's C headers
// with the C++ library's headers as Debian ships them, configured for glibc. It fills the
// three gaps between the two; what the stub's code may use of the C++ library is said in
// sfx/cxx_runtime.cpp.
#pragma once
// The C++ headers ask glibc's version; musl is none of them.
#define __GLIBC_PREREQ(major, minor) 0
#include <bits/c++config.h>
// Waits on a given clock are glibc additions to pthreads; the C++ headers fall back to the
// standard ones without them.
#undef _GLIBCXX_USE_PTHREAD_COND_CLOCKWAIT
#undef _GLIBCXX_USE_PTHREAD_MUTEX_CLOCKLOCK
#undef _GLIBCXX_USE_PTHREAD_RWLOCK_CLOCKLOCK
// glibc's name for the locale type that <string> refers to.
#include <locale.h>
typedef locale_t __locale_t;
