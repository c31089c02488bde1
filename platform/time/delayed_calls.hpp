#pragma once
// DelayedCalls: "run this operation after N seconds" (game time, or real time on request), cancelled
// with their owner. Owned by the Engine, run in the frame's delayed-call step; main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace dd {

class Clock;

class DelayedCalls {
 public:
  explicit DelayedCalls(const Clock& clock) : clock_(clock) {}
  uint64_t add(double seconds, const void* owner, std::shared_ptr<bool> owner_alive, std::function<void()> fn,
               bool realtime = false);
  void cancel(uint64_t id);
  void cancel_owned_by(const void* owner);
  bool pending_for(const void* owner) const;
  void tick();
  size_t count() const { return calls_.size(); }

 private:
  struct Call {
    uint64_t id;
    double due;
    bool realtime;
    int64_t set_frame;
    const void* owner;
    std::shared_ptr<bool> owner_alive;
    std::function<void()> fn;
  };
  const Clock& clock_;
  std::vector<Call> calls_;
  uint64_t next_id_ = 1;
};

}  // namespace dd
