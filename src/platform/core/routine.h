#pragma once
// Resumable routines as C++20 coroutines.
//
//   Routine Blink(...) { while (true) { co_await WaitForSeconds{0.5f}; ... co_await NextFrame{}; } }
//   StartCoroutine(Blink(...));
//
// A routine runs at once up to its first co_await, then resumes on the frame thread:
// WaitForSeconds after that much scaled game time (checked after the frame routines),
// NextFrame in the next frame, EndOfFrame after every frame routine and delayed call of this
// frame, just before destroyed objects are flushed. A routine ends with its owner object
// or with its scene; its frame is then destroyed without resuming it.
#if __has_include(<coroutine>)
#include <coroutine>
#else
// The browser build's C++ library still has coroutines under their draft name.
#include <experimental/coroutine>
#endif
#include <cstddef>
#include <exception>
#include <new>
#include <utility>

namespace sc {

#if __has_include(<coroutine>)
namespace coro = std;
#else
namespace coro = std::experimental;
#endif

class Component;
class BlockPool;

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame };

namespace detail {
// A routine's frame may come from its world's pool, so routines started in play allocate
// nothing once warm. A header in front of the frame says where it goes back to.
struct FrameHeader {
  BlockPool* pool;
  std::size_t size;
  alignas(std::max_align_t) std::byte rest[1];
};
constexpr std::size_t kFrameHeader = offsetof(FrameHeader, rest);
BlockPool* RoutineFramesOf(const Component& owner);  // defined with the world
void* TakeFrame(BlockPool* pool, std::size_t size);
void GiveFrame(void* frame);
}  // namespace detail

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    float seconds = 0;
    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    // A component's own routine without parameters or with one number (the kinds started
    // in play) takes its frame from the world's pool; every other one from the heap.
    // (Plain overloads: GCC takes a template here for a mismatched new and delete.)
    static void* operator new(std::size_t size, const Component& owner) {
      return detail::TakeFrame(detail::RoutineFramesOf(owner), size);
    }
    static void* operator new(std::size_t size, const Component& owner, float) {
      return detail::TakeFrame(detail::RoutineFramesOf(owner), size);
    }
    static void* operator new(std::size_t size) { return detail::TakeFrame(nullptr, size); }
    static void operator delete(void* frame) { detail::GiveFrame(frame); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  // Resumes the routine; returns false once it has run to its end.
  bool Resume() {
    if (!handle_ || handle_.done()) return false;
    handle_.promise().wait = WaitKind::None;
    handle_.resume();
    return !handle_.done();
  }
  WaitKind wait() const { return handle_ ? handle_.promise().wait : WaitKind::None; }
  float seconds() const { return handle_ ? handle_.promise().seconds : 0.0f; }
  bool done() const { return !handle_ || handle_.done(); }

 private:
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  WaitKind kind;
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = kind;
    h.promise().seconds = seconds;
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

struct WaitForSeconds {
  float seconds;
  detail::WaitAwaiter operator co_await() const noexcept { return {WaitKind::Seconds, seconds}; }
};
struct NextFrame {
  detail::WaitAwaiter operator co_await() const noexcept { return {WaitKind::NextFrame, 0}; }
};
struct EndOfFrame {
  detail::WaitAwaiter operator co_await() const noexcept { return {WaitKind::EndOfFrame, 0}; }
};

}  // namespace sc
