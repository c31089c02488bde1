/*
 * Runs coroutines across frames from one tick(). Each entry owns the top of a chain linked through
 * promise().child, and only the deepest routine is resumed, when its own wait is over. When a
 * child ends, its parent goes on in the same frame. Handles are released from their Routine into
 * the chain, so the scheduler destroys the frames when a routine ends, is stopped, loses its owner
 * or the scheduler goes away.
 */
#include "platform/time/routine.hpp"

#include <algorithm>

#include "platform/base/log.hpp"
#include "platform/time/clock.hpp"

namespace dd {

// Swallows the exception after logging it. The coroutine then reaches its final suspend, so a
// parent awaiting it goes on as after a normal end.
void Routine::promise_type::unhandled_exception() noexcept {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Log::warning(std::string("routine: stopped by an exception: ") + e.what());
  } catch (...) {
    Log::warning("routine: stopped by an unknown exception");
  }
}

void Routine::reset() {
  if (h_) {
    h_.destroy();
    h_ = {};
  }
}

bool Routine::await_suspend(Handle parent) {
  // Takes the frame from the awaited Routine, whose destructor would otherwise destroy it a second
  // time.
  Handle child = release();
  // Must be set before the resume below, because the wait awaiters read the clock through it.
  child.promise().scheduler = parent.promise().scheduler;
  parent.promise().child = child;
  parent.promise().wait = {RoutineWait::Kind::Child, 0.0, 0};
  // Run the child up to its first wait right away, as a fresh routine would.
  child.resume();
  if (child.done()) {
    child.destroy();
    parent.promise().child = {};
    parent.promise().wait = {};
    return false;  // the parent goes on at once
  }
  return true;
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
  const Clock& c = h.promise().scheduler->clock();
  // Stored as an absolute time: 0.5 seconds asked for at 10.0 gives 10.5. The frame number makes
  // even a wait of 0 last until the next frame.
  h.promise().wait = {realtime ? RoutineWait::Kind::RealTime : RoutineWait::Kind::GameTime,
                      (realtime ? c.real_now() : c.now()) + seconds, c.frame()};
}

void NextFrame::await_suspend(Routine::Handle h) const {
  h.promise().wait = {RoutineWait::Kind::NextFrame, 0.0, h.promise().scheduler->clock().frame()};
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& e : entries_) destroy_chain(e.top);
}

void RoutineScheduler::destroy_chain(Routine::Handle h) {
  while (h) {
    // Read before destroy(), since the promise lives inside the frame being freed.
    Routine::Handle child = h.promise().child;
    h.destroy();
    h = child;
  }
}

Routine::Handle RoutineScheduler::deepest(Routine::Handle h) {
  while (h.promise().child) h = h.promise().child;
  return h;
}

bool RoutineScheduler::due(const RoutineWait& w) const {
  switch (w.kind) {
    case RoutineWait::Kind::None:
      return true;
    case RoutineWait::Kind::NextFrame:
      return clock_.frame() > w.set_frame;
    case RoutineWait::Kind::GameTime:
      return clock_.frame() > w.set_frame && clock_.now() >= w.until - 1e-9;
    case RoutineWait::Kind::RealTime:
      return clock_.frame() > w.set_frame && clock_.real_now() >= w.until - 1e-9;
    case RoutineWait::Kind::Child:
      // A parent is resumed by drive() when its child ends, not by the clock.
      return false;
  }
  return false;
}

// With A awaiting B awaiting C, C is resumed first; if it ends, it is destroyed and the loop
// resumes B, and so on up. On true the top is left at its final suspend and the caller must
// destroy it.
bool RoutineScheduler::drive(Routine::Handle top) {
  for (;;) {
    Routine::Handle h = deepest(top);
    h.resume();
    if (!h.done()) return false;
    if (h == top) return true;
    // A sub-routine ended: find its parent, drop the child and let the parent go on.
    Routine::Handle parent = top;
    while (parent.promise().child != h) parent = parent.promise().child;
    h.destroy();
    parent.promise().child = {};
    parent.promise().wait = {};
  }
}

RoutineId RoutineScheduler::start(Routine r, const void* owner, std::shared_ptr<bool> owner_alive) {
  Routine::Handle h = r.release();
  if (!h) return 0;
  h.promise().scheduler = this;
  if (drive(h)) {
    h.destroy();
    return 0;
  }
  RoutineId id = next_id_++;
  entries_.push_back({id, h, owner, std::move(owner_alive)});
  return id;
}

void RoutineScheduler::halt(Entry& e) {
  if (!e.top) return;
  if (e.top == driving_) {
    e.stop_requested = true;  // it is running right now: destroyed once it suspends
    return;
  }
  destroy_chain(e.top);
  e.top = {};
}

void RoutineScheduler::stop(RoutineId id) {
  for (auto& e : entries_)
    if (e.id == id) halt(e);
  // During a tick the emptied entries stay, because erasing would shift the indices tick() is
  // walking; its last line removes them.
  if (!ticking_) std::erase_if(entries_, [](const Entry& e) { return !e.top; });
}

void RoutineScheduler::stop_owned_by(const void* owner) {
  for (auto& e : entries_)
    if (e.owner == owner) halt(e);
  if (!ticking_) std::erase_if(entries_, [](const Entry& e) { return !e.top; });
}

bool RoutineScheduler::running(RoutineId id) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.id == id && e.top && !e.stop_requested; });
}

void RoutineScheduler::tick() {
  ticking_ = true;
  // Routines started during this tick were already run to their first wait; they wait for the next frame.
  size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    // Index access: starting routines inside a resumed one may grow the vector.
    if (!entries_[i].top) continue;
    // Tested before the wait, so a routine with a dead owner is freed at this tick however long it
    // still had to wait.
    if (entries_[i].owner_alive && !*entries_[i].owner_alive) {
      destroy_chain(entries_[i].top);
      entries_[i].top = {};
      continue;
    }
    Routine::Handle top = entries_[i].top;
    if (!due(deepest(top).promise().wait)) continue;
    driving_ = top;
    bool ended = drive(top);
    driving_ = {};
    // An ended routine needs only its top frame destroyed, as drive() has already dropped the
    // children; a stop requested meanwhile has nothing left to do.
    if (ended) {
      top.destroy();
      entries_[i].top = {};
    } else if (entries_[i].stop_requested) {
      destroy_chain(top);
      entries_[i].top = {};
    }
  }
  ticking_ = false;
  std::erase_if(entries_, [](const Entry& e) { return !e.top; });
}

}  // namespace dd
