/*
 * Holds callbacks with absolute due times, in game or real time, and runs those that are due from
 * tick(). Cancelling only empties the function of an entry; the entry itself stays in the list,
 * and in count(), until the end of a tick() erases it.
 */
#include "platform/time/delayed_calls.hpp"

#include <algorithm>

#include "platform/base/log.hpp"
#include "platform/time/clock.hpp"

namespace dd {

uint64_t DelayedCalls::add(double seconds, const void* owner, std::shared_ptr<bool> owner_alive,
                           std::function<void()> fn, bool realtime) {
  uint64_t id = next_id_++;
  double base = realtime ? clock_.real_now() : clock_.now();
  calls_.push_back(
      {id, base + seconds, realtime, clock_.frame(), owner, std::move(owner_alive), std::move(fn)});
  return id;
}

void DelayedCalls::cancel(uint64_t id) {
  for (auto& c : calls_)
    if (c.id == id) c.fn = nullptr;
}

void DelayedCalls::cancel_owned_by(const void* owner) {
  for (auto& c : calls_)
    if (c.owner == owner) c.fn = nullptr;
}

bool DelayedCalls::pending_for(const void* owner) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) { return c.owner == owner && c.fn; });
}

void DelayedCalls::tick() {
  // Collect what is due first, in due order (ties keep the order of request), then run: a call may add
  // or cancel calls.
  std::vector<size_t> due;
  for (size_t i = 0; i < calls_.size(); ++i) {
    const Call& c = calls_[i];
    if (!c.fn) continue;
    double now = c.realtime ? clock_.real_now() : clock_.now();
    // A call waits for a later frame than the one that added it, even with a delay of 0. The 1e-9
    // absorbs rounding in the summed clock.
    if (clock_.frame() > c.set_frame && now >= c.due - 1e-9) due.push_back(i);
  }
  std::stable_sort(due.begin(), due.end(), [&](size_t a, size_t b) { return calls_[a].due < calls_[b].due; });
  std::vector<uint64_t> ids;
  for (size_t i : due) ids.push_back(calls_[i].id);
  // Looked up by id each time, since a callback may grow the vector or cancel a call collected
  // here.
  for (uint64_t id : ids) {
    auto it = std::find_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.id == id; });
    if (it == calls_.end() || !it->fn) continue;
    if (it->owner_alive && !*it->owner_alive) {
      it->fn = nullptr;
      continue;
    }
    // Moved out before running: if the callback adds a call, the vector may reallocate and `it`
    // would dangle.
    std::function<void()> fn = std::move(it->fn);
    it->fn = nullptr;
    try {
      fn();
    } catch (const std::exception& e) {
      Log::warning(std::string("delayed call: exception: ") + e.what());
    }
  }
  std::erase_if(calls_, [](const Call& c) { return !c.fn; });
}

}  // namespace dd
