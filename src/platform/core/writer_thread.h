#pragma once
// The thread a store writes its files on, where there are threads. The browser build has
// none (and its C++ library no std::jthread): there a stand-in that never runs takes its
// place, kWriterThreads is false, and the stores write on the frame thread instead.
#if defined(__cpp_lib_jthread) || __has_include(<stop_token>)
#include <stop_token>
#include <thread>
#endif
#include <version>

namespace sc {

#if defined(__cpp_lib_jthread)
inline constexpr bool kWriterThreads = true;
using WriterThread = std::jthread;
using StopToken = std::stop_token;
#else
inline constexpr bool kWriterThreads = false;
class StopToken {
 public:
  bool stop_requested() const { return false; }
};
class WriterThread {
 public:
  WriterThread() = default;
  template <typename F>
  explicit WriterThread(F&&) {}  // never started: a store checks kWriterThreads first
  bool joinable() const { return false; }
};
#endif

}  // namespace sc
