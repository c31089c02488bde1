#pragma once
// Engine: owns the scenes, the clock, the schedulers and the platform services, and runs the frame.
// One frame, in this order (run_frame):
//   1. input poll                     8. physics, fixed steps of 1/50 s of game time
//   2. main-thread queue              9. terrain work finished by workers swapped in
//   3. pending on_start              10. deferred destruction
//   4. on_frame of enabled components 11. a requested scene change
//   5. routines whose wait is over   12. the preference store commits this frame's writes
//   6. delayed calls that are due    13. drawing (window only)
//   7. tweens
// Platform subsystems that live outside core (input, physics, terrain, prefs, drawing, audio) plug in
// through add_phase_hook for their step. Main thread only, except post() which any thread may call.
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/event.hpp"
#include "platform/core/random.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/scene_manager.hpp"
#include "platform/time/clock.hpp"
#include "platform/time/delayed_calls.hpp"
#include "platform/time/routine.hpp"
#include "platform/time/tween.hpp"

namespace dd {

enum class FramePhase {
  InputPoll,
  MainQueue,
  Start,
  Frame,
  Routines,
  DelayedCalls,
  Tweens,
  Physics,
  TerrainSwap,
  Destroy,
  SceneChange,
  PrefsCommit,
  Draw,
  kCount
};

struct EngineConfig {
  bool headless = true;
  double fixed_step = 1.0 / 60.0;  // real seconds per headless frame
  std::filesystem::path data_dir;  // where the game keeps its files; empty: nothing is stored
  uint64_t seed = 1;
  // Frames play out the same on every run (a scripted window run): work handed to worker threads is
  // waited for where its result would otherwise land on whichever frame it finished. Always so headless.
  bool repeatable = false;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine being run (the last one constructed and not yet destroyed).
  static Engine* current();

  const EngineConfig& config() const { return config_; }
  const std::filesystem::path& data_dir() const { return config_.data_dir; }
  bool headless() const { return config_.headless; }
  bool repeatable() const { return config_.headless || config_.repeatable; }

  Clock& clock() { return clock_; }
  Random& random() { return random_; }
  SceneManager& scenes() { return scenes_; }
  RoutineScheduler& routines() { return routines_; }
  DelayedCalls& delayed() { return delayed_; }
  Tweens& tweens() { return tweens_; }

  Scene* active_scene() const { return active_.get(); }
  Scene& persistent_scene() { return *persistent_; }
  // A component anywhere: the active scene first, then the objects kept across loads.
  template <class T>
  T* find_component(bool include_inactive = false) const {
    if (active_)
      if (T* t = active_->find_component<T>(include_inactive)) return t;
    return persistent_->find_component<T>(include_inactive);
  }
  template <class T>
  std::vector<T*> find_components(bool include_inactive = false) const {
    std::vector<T*> out;
    if (active_) out = active_->find_components<T>(include_inactive);
    auto more = persistent_->find_components<T>(include_inactive);
    out.insert(out.end(), more.begin(), more.end());
    return out;
  }
  // An object by path in the active scene, then the persistent one.
  SceneObject* find(std::string_view path) const;

  // One frame: update, then draw. `real_seconds` < 0 uses the headless fixed step.
  void run_frame(double real_seconds = -1.0);
  // Steps 1 to 12 of a frame, without drawing. A slow drawn frame is played as several of these, so
  // game time keeps up with the clock (see FramePacer).
  void update(double real_seconds = -1.0);
  // Step 13 alone: draws what the last update left.
  void draw();
  // Runs frames until game time advanced by `seconds` (or quit was requested).
  void run_for(double game_seconds);
  void run_frames(int n);
  int64_t frame() const { return clock_.frame(); }

  // Work for the main thread's next frame (step 2). Any thread.
  void post(std::function<void()> fn);

  // Platform subsystems hook their frame step here; hooks of one phase run in the order added.
  uint64_t add_phase_hook(FramePhase phase, std::function<void()> fn);
  void remove_phase_hook(uint64_t id);
  // Run at shutdown after every component's on_quit (final commits and flushes).
  void add_quit_hook(std::function<void()> fn);

  // Services: one object per type, owned by the engine, destroyed in reverse order of creation.
  template <class T>
  T* service() const {
    // Looked up many times a frame: the key is an address, compared without reading type names.
    for (auto& s : services_)
      if (s.key == &service_key<T>) return static_cast<T*>(s.ptr.get());
    return nullptr;
  }
  template <class T, class... A>
  T& emplace_service(A&&... args) {
    auto p = std::make_shared<T>(std::forward<A>(args)...);
    T& ref = *p;
    services_.push_back({&service_key<T>, std::shared_ptr<void>(p)});
    return ref;
  }

  // Application state (background / foreground), reported by the window or a scenario.
  bool in_foreground() const { return foreground_; }
  void set_foreground(bool fg);
  Event<bool>& on_app_state() { return app_state_; }  // true: came to the foreground

  void request_quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }
  // on_quit of every component, then the quit hooks. Safe to call once; the destructor calls it too.
  void shutdown();

  // Build batches: components added inside get their on_create/on_enable when the outermost batch
  // ends, in creation order (used by scene builds and instantiate, so settings are filled first).
  void begin_batch() { ++batch_depth_; }
  void end_batch();

 private:
  friend class Component;
  friend class SceneObject;
  friend class SceneManager;
  friend class Scene;

  void register_component(Component* c);
  void refresh(Component* c);  // reports enable/disable transitions and first creation
  void refresh_tree(SceneObject* o);
  void queue_destroy(SceneObject* o);
  void queue_destroy(Component* c);
  void run_destruction();
  void destroy_component_now(Component* c);
  void destroy_object_now(SceneObject* o);
  void unload_scene(std::unique_ptr<Scene>& scene);
  void set_active_scene(std::unique_ptr<Scene> s);
  void run_phase_hooks(FramePhase p);
  void run_starts();
  void renumber_starts();
  void compact();  // drops the destroyed components' places from the frame and start lists
  void run_frames_of_components();
  void drop_if_frameless(size_t frame_slot);  // takes one whose on_frame is the default off the list
  void run_posted();

  EngineConfig config_;
  Clock clock_;
  Random random_;
  RoutineScheduler routines_;
  DelayedCalls delayed_;
  Tweens tweens_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> active_;
  SceneManager scenes_;

  std::vector<Component*> components_;  // creation order; nulls are compacted after destruction
  std::vector<Component*> frame_list_;  // the same order, less those found to have no on_frame
  std::vector<Component*> pending_start_;
  std::vector<Component*> batch_;
  int batch_depth_ = 0;
  std::vector<Ref<SceneObject>> destroy_objects_;
  std::vector<Ref<Component>> destroy_components_;

  struct Hook {
    uint64_t id;
    FramePhase phase;
    std::function<void()> fn;
    bool removed;  // while hooks run; its callable goes when they are done
  };
  std::deque<Hook> hooks_;
  size_t phase_hooks_[static_cast<size_t>(FramePhase::kCount)] = {};  // live hooks a phase
  int hooks_running_ = 0;
  bool hooks_retired_ = false;
  uint64_t next_hook_ = 1;
  std::vector<std::function<void()>> quit_hooks_;

  std::mutex post_mutex_;
  std::vector<std::function<void()>> posted_;

  // One object per service type, so its address names the type.
  template <class T>
  static inline const char service_key = 0;
  struct ServiceSlot {
    const void* key;
    std::shared_ptr<void> ptr;
  };
  std::vector<ServiceSlot> services_;

  Event<bool> app_state_;
  bool foreground_ = true;
  bool quit_requested_ = false;
  bool shut_down_ = false;
  bool compact_components_ = false;
};

}  // namespace dd
