#pragma once
// Event<Args...>: an ordered list of actions (button clicks, slider changes, ad callbacks). Invoking
// runs a snapshot, so an action may add or remove actions. Main thread only.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace dd {

template <class... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;
  uint64_t add(Fn fn) {
    uint64_t id = next_++;
    fns_.push_back({id, std::move(fn)});
    return id;
  }
  void remove(uint64_t id) {
    std::erase_if(fns_, [&](const Slot& s) { return s.id == id; });
  }
  void clear() { fns_.clear(); }
  size_t size() const { return fns_.size(); }
  bool empty() const { return fns_.empty(); }
  void invoke(Args... args) const {
    auto copy = fns_;
    for (auto& s : copy)
      if (s.fn) s.fn(args...);
  }
  void operator()(Args... args) const { invoke(args...); }

 private:
  struct Slot {
    uint64_t id;
    Fn fn;
  };
  std::vector<Slot> fns_;
  uint64_t next_ = 1;
};

}  // namespace dd
