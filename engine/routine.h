// engine/routine.h: routines are C++20 coroutines that wait on time, frames, conditions,
// asynchronous operations or other routines.
//
//   engine::Routine Blink(Ref<Node> n) {
//     while (n) { n->SetActive(!n->activeSelf()); co_await engine::WaitForSeconds{0.5f}; }
//   }
//   behaviour->StartRoutine(Blink(node));
//
// Rules:
// - A routine runs on the main thread only, resumed by the frame loop after Update.
// - Parameters are copied into the coroutine frame: take handles (`Ref<T>`), values or
//   shared_ptrs, never references to locals of the caller.
// - `co_await otherRoutine()` runs the other routine to its end inside this one.
// - An exception escaping a routine ends it and is logged with its owner's type.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

// Suspends for `seconds` of scaled game time (at least until the next frame).
struct WaitForSeconds {
  float seconds;
};
// Suspends for `seconds` of unscaled time.
struct WaitForSecondsRealtime {
  float seconds;
};
// Suspends until the next frame.
struct NextFrame {};
// Suspends until `predicate` returns true (checked once a frame, first on the next frame).
struct WaitUntil {
  std::function<bool()> predicate;
};

// Work that completes later (web requests, bundle loads). Awaitable from routines.
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  virtual bool isDone() const = 0;
  virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  // What a suspended routine waits for.
  struct Wait {
    enum class Kind { None, NextFrame, Scaled, Realtime, Until, Operation, Child };
    Kind kind = Kind::None;
    float seconds = 0;  // for Scaled and Realtime: converted to a deadline by the scheduler
    std::function<bool()> predicate;
    std::shared_ptr<AsyncOperation> operation;
    Handle child;  // owned by the parent's Routine while waited on
  };

  struct promise_type {
    Wait wait;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    struct Suspend {
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    Suspend await_transform(WaitForSeconds w) { return Set(Wait::Kind::Scaled, w.seconds); }
    Suspend await_transform(WaitForSecondsRealtime w) {
      return Set(Wait::Kind::Realtime, w.seconds);
    }
    Suspend await_transform(NextFrame) { return Set(Wait::Kind::NextFrame, 0); }
    Suspend await_transform(WaitUntil w) {
      wait = Wait{};
      wait.kind = Wait::Kind::Until;
      wait.predicate = std::move(w.predicate);
      return {};
    }
    template <class Op, class = std::enable_if_t<std::is_base_of_v<AsyncOperation, Op>>>
    Suspend await_transform(std::shared_ptr<Op> op) {
      wait = Wait{};
      wait.kind = Wait::Kind::Operation;
      wait.operation = std::move(op);
      return {};
    }
    Suspend await_transform(Routine&& child) {
      wait = Wait{};
      wait.kind = Wait::Kind::Child;
      wait.child = child.Release();
      return {};
    }

   private:
    Suspend Set(Wait::Kind k, float s) {
      wait = Wait{};
      wait.kind = k;
      wait.seconds = s;
      return {};
    }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  void Reset() {
    if (handle_) {
      DestroyChain(handle_);
      handle_ = {};
    }
  }

 public:
  // Destroys a coroutine frame together with any child it was waiting on.
  static void DestroyChain(Handle h) {
    while (h) {
      Handle child = h.promise().wait.kind == Wait::Kind::Child ? h.promise().wait.child : Handle{};
      h.destroy();
      h = child;
    }
  }

 private:
  Handle handle_;
};

// Identifies a started routine; 0 is none.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

}  // namespace engine
