/*
 * Passes a component's requests on to the engine, which owns the routines, delayed calls and
 * destruction queue. Work is registered with the component as owner, so it can be stopped by
 * owner, and with its alive flag.
 */
#include "platform/core/component.hpp"

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"

namespace dd {

Component::~Component() = default;

Transform& Component::transform() const {
  return object_->transform();
}
Engine& Component::engine() const {
  return object_->engine();
}

void Component::set_enabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // A component being destroyed gets no refresh, since the engine sends its last on_disable
  // itself.
  if (!destroying_) engine().refresh(this);
}

bool Component::is_active_and_enabled() const {
  return enabled_ && !destroying_ && object_->active_in_hierarchy() && !object_->is_destroying();
}

RoutineId Component::start_routine(Routine r) {
  // The id 0 tells the caller that nothing was started.
  if (destroying_ || !object_->active_in_hierarchy()) return 0;  // inactive objects run no routines
  return engine().routines().start(std::move(r), this, alive_flag());
}
void Component::stop_routine(RoutineId id) {
  engine().routines().stop(id);
}
void Component::stop_all_routines() {
  engine().routines().stop_owned_by(this);
}

uint64_t Component::invoke_after_fn(double seconds, std::function<void()> fn, bool realtime) {
  return engine().delayed().add(seconds, this, alive_flag(), std::move(fn), realtime);
}
void Component::cancel_invoke(uint64_t id) {
  engine().delayed().cancel(id);
}
void Component::cancel_all_invokes() {
  engine().delayed().cancel_owned_by(this);
}
bool Component::is_invoking() const {
  return engine().delayed().pending_for(this);
}

void Component::destroy() {
  // Only queues: the object stays valid for the caller until the engine runs its destruction step.
  engine().queue_destroy(this);
}

}  // namespace dd
