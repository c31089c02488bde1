#pragma once
// Component: a piece of behaviour on a SceneObject. Owned by its object; main thread only.
// Hooks (called by the Engine): on_create once when it first exists in an active object; on_enable /
// on_disable whenever it becomes / stops being enabled-and-active; on_start once before its first
// on_frame; on_frame every frame while enabled and active; on_destroy; on_quit at application quit.
#include <functional>
#include <string>
#include <type_traits>

#include "platform/core/ref.hpp"
#include "platform/time/routine.hpp"

namespace dd {

class Engine;
class SceneObject;
class Transform;

class Component : public Lifetime {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  bool is_active_and_enabled() const;
  bool started() const { return started_; }
  bool is_destroying() const { return destroying_; }

  // Convenience lookups on this component's object.
  template <class T>
  T* get_component() const;

  // Routines: run at once up to the first wait. Stopped when this component is destroyed or its
  // object is deactivated.
  RoutineId start_routine(Routine r);
  void stop_routine(RoutineId id);
  void stop_all_routines();

  // Delayed calls in game time (or real time): cancelled when this component is destroyed.
  template <class C>
  uint64_t invoke_after(double seconds, void (C::*fn)()) {
    C* self = static_cast<C*>(this);
    return invoke_after_fn(seconds, [self, fn] { (self->*fn)(); });
  }
  uint64_t invoke_after_fn(double seconds, std::function<void()> fn, bool realtime = false);
  void cancel_invoke(uint64_t id);
  void cancel_all_invokes();
  bool is_invoking() const;

  // Destroys this component only (deferred to the end of the frame).
  void destroy();

 protected:
  virtual void on_create() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  virtual void on_start() {}
  // Only components that replace it are called every frame: the first call of this one takes the
  // component off the engine's frame list.
  virtual void on_frame() { no_frame_hook_ = true; }
  virtual void on_destroy() {}
  virtual void on_quit() {}

 private:
  friend class Engine;
  friend class SceneObject;
  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool notified_enabled_ = false;  // last state reported through on_enable / on_disable
  bool start_queued_ = false;
  bool destroying_ = false;
  bool in_batch_ = false;  // created inside a build batch; hooks run when the batch ends
  bool no_frame_hook_ = false;
  // Where the engine's lists hold this component, so that destroying it costs no search.
  size_t slot_ = 0;        // in the list of all components
  size_t frame_slot_ = 0;  // in the frame list, until it turns out to have no on_frame
  size_t start_slot_ = 0;  // in the pending-start list, while start_queued_
};

}  // namespace dd
