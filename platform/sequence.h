#pragma once
// Timed sequences: C++20 coroutines that run in steps separated by waits of scaled time.
//
// Index: the scheduler's rules · Sequence (an owned, unstarted instance) · wait() (scaled seconds)
//
//   cr::Sequence Splash::splashy() {
//     Loading->setActive(true);
//     co_await cr::wait(1.5);
//     ...
//   }
//
// Rules the scheduler keeps:
// - An operation returning Sequence makes a new instance that has not run yet (lazy start). It owns its
//   coroutine frame until Component::startSequence takes it over; a Sequence dropped unstarted is freed.
//   Sequence is [[nodiscard]]: a bare `Level5();` would run nothing, so the build (warnings as errors)
//   refuses it.
// - A started sequence is running (inside a step), waiting (at a wait) or stopping (ended during its
//   own step, which finishes; it is freed when the step returns). It is freed when it ends or is ended.
// - Starting it runs its first step inside the starting call, up to its first wait or its end.
// - `co_await wait(s)` resumes it in the first frame whose scaled time has reached the start of the wait
//   plus s, and never in the frame the wait began, even for s = 0. Time scale 0 holds it.
// - Component::stopAllSequences() ends every sequence of that component, the calling one included; the
//   caller's current step still runs to its next wait, and no later step of any of them runs.
// - Switching the owner's object off (in the hierarchy), destroying it or replacing its scene ends them.
// - An exception escaping a step (a MissingReference) is logged as one error line and ends that sequence.

#if __has_include(<coroutine>)
#include <coroutine>
namespace cr::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace cr::coro
#else
// The browser build's standard library (LLVM 14's libc++) has the coroutine types under experimental/
// only; its compiler finds them there.
#include <experimental/coroutine>
namespace cr::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace cr::coro
#endif
#include <exception>
#include <utility>

namespace cr {

class Component;
class SequenceScheduler;

namespace detail {
struct SequenceState;
}

class [[nodiscard]] Sequence {
 public:
  struct promise_type {
    detail::SequenceState* state = nullptr;  // set by the scheduler when started
    std::exception_ptr error;

    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Sequence() = default;
  Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { reset(); }

  /// True while this object holds an unstarted instance.
  bool valid() const { return static_cast<bool>(h_); }
  /// Hands the frame to the scheduler.
  Handle release() { return std::exchange(h_, {}); }

 private:
  explicit Sequence(Handle h) : h_(h) {}
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

/// Awaitable returned by wait(): suspends the sequence for `seconds` of scaled time.
struct Wait {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

/// Wait `seconds` of scaled time (negative counts as 0).
inline Wait wait(double seconds) { return Wait{seconds}; }

}  // namespace cr
