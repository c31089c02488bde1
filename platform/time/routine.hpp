#pragma once
// Routine: a C++20 coroutine that a component runs over several frames (Component::start_routine).
// It may co_await wait_seconds (game time), wait_seconds_realtime, next_frame, or another Routine
// (runs it to its end). The RoutineScheduler, owned by the Engine, resumes routines on the main thread;
// a routine is stopped when its component is destroyed or its object deactivated.
// Never capture state in a coroutine lambda: pass it as parameters (or write a member coroutine).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace dd {

class Clock;
class RoutineScheduler;

struct RoutineWait {
  enum class Kind { None, NextFrame, GameTime, RealTime, Child };
  Kind kind = Kind::None;
  double until = 0.0;
  int64_t set_frame = 0;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    RoutineScheduler* scheduler = nullptr;
    std::coroutine_handle<promise_type> child;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  Handle release() { return std::exchange(h_, {}); }
  bool valid() const { return static_cast<bool>(h_); }

  // Awaiting a routine runs it as a sub-routine; the caller continues when it ends.
  bool await_ready() const noexcept { return !h_; }
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}

 private:
  void reset();
  Handle h_;
};

struct WaitSeconds {
  double seconds;
  bool realtime;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

inline WaitSeconds wait_seconds(double s) {
  return {s, false};
}
inline WaitSeconds wait_seconds_realtime(double s) {
  return {s, true};
}
inline NextFrame next_frame() {
  return {};
}

using RoutineId = uint64_t;

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine at once up to its first wait; returns 0 when it finished right away.
  RoutineId start(Routine r, const void* owner, std::shared_ptr<bool> owner_alive);
  void stop(RoutineId id);
  void stop_owned_by(const void* owner);
  bool running(RoutineId id) const;
  size_t count() const { return entries_.size(); }
  // Frame step: resumes every routine whose wait is over.
  void tick();
  const Clock& clock() const { return clock_; }

  // Runs `h` (and finished children's parents) until it suspends on a real wait; true if the top ended.
  bool drive(Routine::Handle top);

 private:
  struct Entry {
    RoutineId id;
    Routine::Handle top;
    const void* owner;
    std::shared_ptr<bool> owner_alive;
    bool stop_requested = false;
  };
  void halt(Entry& e);
  bool due(const RoutineWait& w) const;
  static Routine::Handle deepest(Routine::Handle h);
  static void destroy_chain(Routine::Handle h);
  const Clock& clock_;
  std::vector<Entry> entries_;
  RoutineId next_id_ = 1;
  bool ticking_ = false;
  Routine::Handle driving_;
};

}  // namespace dd
