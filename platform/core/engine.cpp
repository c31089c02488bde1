/*
 * Runs the game frame by frame and drives the life of each component from creation to destruction.
 * Update advances the clock, then runs the steps in a fixed order, with the hooks of a phase
 * following the engine's own work for it. Components sit in several lists and remember their slot
 * in each, so removal writes a null and compact() closes the gaps later. Destruction requested
 * through queue_destroy waits for its own step, and exceptions from hooks are logged so that the
 * frame goes on.
 */
#include "platform/core/engine.hpp"

#include <algorithm>
#include <cmath>

#include "platform/base/guarded_steps.hpp"
#include "platform/base/log.hpp"

namespace dd {
namespace {
Engine* g_current = nullptr;

template <class F>
void guarded(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::warning(std::string("engine: exception in ") + what + ": " + e.what());
  } catch (...) {
    Log::warning(std::string("engine: unknown exception in ") + what);
  }
}
}  // namespace

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      random_(config_.seed),
      routines_(clock_),
      delayed_(clock_),
      tweens_(clock_),
      persistent_(std::make_unique<Scene>(*this, "KeptAcrossLoads", -1)),
      scenes_(*this) {
  g_current = this;
}

// Quit hooks run first, while scenes and services still exist; then the scenes go, and the
// services last.
Engine::~Engine() {
  shutdown();
  if (active_) unload_scene(active_);
  unload_scene(persistent_);
  // unload_scene left the pointer null, and find() dereferences it unchecked, so an empty scene
  // stands in while the services are torn down.
  persistent_ = std::make_unique<Scene>(*this, "KeptAcrossLoads", -1);
  while (!services_.empty()) services_.pop_back();  // reverse order of creation
  if (g_current == this) g_current = nullptr;
}

Engine* Engine::current() {
  return g_current;
}

SceneObject* Engine::find(std::string_view path) const {
  if (active_)
    if (SceneObject* o = active_->find(path)) return o;
  return persistent_->find(path);
}

void Engine::post(std::function<void()> fn) {
  std::lock_guard lock(post_mutex_);
  posted_.push_back(std::move(fn));
}

uint64_t Engine::add_phase_hook(FramePhase phase, std::function<void()> fn) {
  uint64_t id = next_hook_++;
  // Counts only hooks with a callable, which is what lets run_phase_hooks leave early for an idle
  // phase.
  if (fn) ++phase_hooks_[static_cast<size_t>(phase)];
  hooks_.push_back({id, phase, std::move(fn), false});
  return id;
}

void Engine::remove_phase_hook(uint64_t id) {
  // The entry stays in the list with its callable emptied, so the indices of a running pass hold.
  // The test on fn and removed keeps a repeated removal from lowering the count twice.
  for (auto& h : hooks_)
    if (h.id == id && h.fn && !h.removed) {
      --phase_hooks_[static_cast<size_t>(h.phase)];
      // A hook may remove itself, or one that runs around it: its callable goes once no hook runs.
      if (hooks_running_ > 0) {
        h.removed = true;
        hooks_retired_ = true;
      } else {
        h.fn = nullptr;
      }
    }
}

void Engine::add_quit_hook(std::function<void()> fn) {
  quit_hooks_.push_back(std::move(fn));
}

void Engine::run_phase_hooks(FramePhase p) {
  if (phase_hooks_[static_cast<size_t>(p)] == 0) return;  // most phases have none: no try to enter
  // A count rather than a flag, because a hook may start another pass; only the outermost one
  // clears retired callables.
  ++hooks_running_;
  // Hooks of this phase added by one of them run in this pass too.
  for (size_t done = 0; done < hooks_.size();) {
    // With 3 hooks of which one adds a fourth, the first round covers 0 to 2 and the next covers
    // 3.
    size_t n = hooks_.size();
    run_guarded_steps(
        done, n,
        [this, p](size_t i) {
          Hook& h = hooks_[i];  // stays put while hooks are added: the list is a deque
          if (h.phase == p && !h.removed && h.fn) h.fn();
        },
        [](size_t, const char* what) {
          Log::warning(what ? std::string("engine: exception in a frame step: ") + what
                            : std::string("engine: unknown exception in a frame step"));
        });
    done = n;
  }
  if (--hooks_running_ == 0 && hooks_retired_) {
    hooks_retired_ = false;
    for (auto& h : hooks_)
      if (h.removed) h.fn = nullptr;
  }
}

void Engine::set_foreground(bool fg) {
  if (fg == foreground_) return;
  foreground_ = fg;
  app_state_.invoke(fg);
}

// ---- components and hooks ----

void Engine::register_component(Component* c) {
  c->slot_ = components_.size();
  components_.push_back(c);
  // Each component starts on the frame list; the first on_frame call shows whether it overrides
  // the hook.
  c->frame_slot_ = frame_list_.size();
  frame_list_.push_back(c);
  if (batch_depth_ > 0) {
    c->in_batch_ = true;
    batch_.push_back(c);
  } else {
    refresh(c);
  }
}

void Engine::end_batch() {
  if (batch_depth_ == 0) return;
  // Batches nest, and only the end of the outermost one runs the hooks.
  if (--batch_depth_ > 0) return;
  std::vector<Component*> batch = std::move(batch_);
  batch_.clear();
  // Cleared for the whole batch before any hook runs, because refresh() ignores a component still
  // marked and a hook may enable or disable a later one.
  for (Component* c : batch) c->in_batch_ = false;
  // Hooks may destroy components of the batch; the alive flags tell.
  std::vector<std::shared_ptr<bool>> alive;
  alive.reserve(batch.size());
  for (Component* c : batch) alive.push_back(c->alive_flag());
  for (size_t i = 0; i < batch.size(); ++i)
    if (*alive[i]) refresh(batch[i]);
}

// Compares what the component should be with what it was last told and calls the hooks for the
// difference, so repeated calls without a change do nothing.
void Engine::refresh(Component* c) {
  if (c->destroying_ || c->in_batch_) return;
  SceneObject& o = *c->object_;
  bool obj_active = o.active_in_hierarchy() && !o.is_destroying();
  if (obj_active && !c->created_) {
    // Set before the hook, so a refresh from inside on_create cannot create it again.
    c->created_ = true;
    guarded("on_create", [c] { c->on_create(); });
    if (c->destroying_) return;
    // Read again, because on_create may have deactivated or destroyed the object.
    obj_active = o.active_in_hierarchy() && !o.is_destroying();
  }
  bool want = c->enabled_ && obj_active;
  if (want && !c->notified_enabled_) {
    c->notified_enabled_ = true;
    // start_queued_ stays set while a disabled component waits, so enabling it again does not
    // queue it twice.
    if (!c->started_ && !c->start_queued_) {
      c->start_queued_ = true;
      c->start_slot_ = pending_start_.size();
      pending_start_.push_back(c);
    }
    guarded("on_enable", [c] { c->on_enable(); });
  } else if (!want && c->notified_enabled_) {
    c->notified_enabled_ = false;
    guarded("on_disable", [c] { c->on_disable(); });
  }
}

void Engine::run_starts() {
  if (pending_start_.empty()) return;
  // The list is taken over first, so components queued by an on_start land in the fresh list and
  // start next frame.
  std::vector<Component*> pending = std::move(pending_start_);
  pending_start_.clear();
  std::vector<Component*> keep;
  for (Component* c : pending) {
    if (!c) continue;
    if (c->destroying_) {
      c->start_queued_ = false;
      continue;
    }
    if (c->started_) continue;
    if (!c->is_active_and_enabled()) {
      keep.push_back(c);  // starts when it is next enabled and active
      continue;
    }
    c->started_ = true;
    c->start_queued_ = false;
    guarded("on_start", [c] { c->on_start(); });
  }
  // The waiting ones go back in front: with A kept and B newly queued the list is A, B. B's slot
  // moves from 0 to 1, hence the renumbering.
  pending_start_.insert(pending_start_.begin(), keep.begin(), keep.end());
  renumber_starts();
}

void Engine::renumber_starts() {
  for (size_t i = 0; i < pending_start_.size(); ++i)
    if (pending_start_[i]) pending_start_[i]->start_slot_ = i;
}

void Engine::compact() {
  // One pass that closes the gaps destroyed components left, however many there were.
  size_t n = 0;
  for (Component* c : components_)
    if (c) {
      c->slot_ = n;
      // Compacting in place is sound because n never passes the element being read: A, null, C
      // becomes A, C with C in slot 1.
      components_[n++] = c;
    }
  components_.resize(n);
  n = 0;
  for (Component* c : frame_list_)
    if (c) {
      c->frame_slot_ = n;
      frame_list_[n++] = c;
    }
  frame_list_.resize(n);
  // Erasing shifts the later entries, so their start slots are rewritten straight after.
  std::erase(pending_start_, nullptr);
  renumber_starts();
  compact_components_ = false;
}

void Engine::run_frames_of_components() {
  // One component's exception must not end the frame for the others, nor the game.
  run_guarded_steps(
      0, frame_list_.size(),
      [this](size_t i) {
        // The end of the loop was fixed before it began, so a component added during it waits for
        // the next frame. It is reached by index because adding one may reallocate the list.
        Component* c = frame_list_[i];
        if (!c || !c->started_ || !c->enabled_ || c->destroying_ || !c->object_->active_in_hierarchy())
          return;
        c->on_frame();
        drop_if_frameless(i);
      },
      [this](size_t i, const char* what) {
        Log::warning(what ? std::string("engine: exception in on_frame: ") + what
                          : std::string("engine: unknown exception in on_frame"));
        drop_if_frameless(i);
      });
}

void Engine::drop_if_frameless(size_t i) {
  Component* c = frame_list_[i];
  // The flag is set by the base on_frame, so an override that calls the base version loses its
  // frame calls too.
  if (c && c->no_frame_hook_) {
    // A null instead of an erase keeps the indices of the loop in progress valid.
    frame_list_[i] = nullptr;
    compact_components_ = true;
  }
}

// ---- destruction ----

void Engine::queue_destroy(SceneObject* o) {
  if (!o || o->destroying_) return;
  o->mark_destroying();
  destroy_objects_.push_back(Ref<SceneObject>(o));
}

void Engine::queue_destroy(Component* c) {
  if (!c || c->destroying_) return;
  // Marking at once makes a second request a no-op and stops further on_frame calls, while
  // on_disable and on_destroy wait for the destruction step.
  c->destroying_ = true;
  destroy_components_.push_back(Ref<Component>(c));
}

// Ends a component's life but does not free it; the caller, or the scene that owns it, releases
// the memory afterwards.
void Engine::destroy_component_now(Component* c) {
  c->destroying_ = true;
  if (c->notified_enabled_) {
    c->notified_enabled_ = false;
    guarded("on_disable", [c] { c->on_disable(); });
  }
  // A component whose object was never active had no on_create, so it gets no on_destroy either.
  if (c->created_) guarded("on_destroy", [c] { c->on_destroy(); });
  // After the hooks, so that a delayed call added by one of them is cancelled as well.
  routines_.stop_owned_by(c);
  delayed_.cancel_owned_by(c);
  tweens_.kill_target(c->alive_flag());
  c->mark_dead();
  // The component knows its places in the lists: no search, so destroying N costs N.
  if (c->slot_ < components_.size() && components_[c->slot_] == c) components_[c->slot_] = nullptr;
  // The comparison matters: once a component has been dropped from this list, its old slot may
  // hold another one.
  if (c->frame_slot_ < frame_list_.size() && frame_list_[c->frame_slot_] == c)
    frame_list_[c->frame_slot_] = nullptr;
  if (c->start_queued_ && c->start_slot_ < pending_start_.size() && pending_start_[c->start_slot_] == c)
    pending_start_[c->start_slot_] = nullptr;
  if (c->in_batch_) std::erase(batch_, c);
  compact_components_ = true;
}

void Engine::destroy_object_now(SceneObject* o) {
  o->mark_destroying();
  // An object's own components go before those of its children. Memory is released only later, so
  // the lists walked here are not shortened by this function.
  for (auto& c : o->components_) destroy_component_now(c.get());
  for (auto& ch : o->children_)
    if (*ch->alive_flag()) destroy_object_now(ch.get());  // not one gone earlier in this step
  o->mark_dead();
}

void Engine::run_destruction() {
  // Hooks of destroyed things may destroy more; loop until nothing is queued.
  while (!destroy_objects_.empty() || !destroy_components_.empty()) {
    // Hooks may queue more while these are handled; the new requests land in the emptied list and
    // the outer loop picks them up.
    std::vector<Ref<Component>> comp_refs = std::move(destroy_components_);
    destroy_components_.clear();
    for (auto& r : comp_refs) {
      Component* c = r.get();
      if (!c) continue;
      // Read before the erase below frees the component.
      SceneObject* owner = c->object_;
      destroy_component_now(c);
      auto& v = owner->components_;
      std::erase_if(v, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    std::vector<Ref<SceneObject>> obj_refs = std::move(destroy_objects_);
    destroy_objects_.clear();
    // The dead leave their parents' lists in one sweep a parent, after all of them are destroyed, so
    // destroying many siblings costs no search a sibling.
    std::vector<Ref<SceneObject>> parents;
    std::vector<Scene*> scenes;
    for (auto& r : obj_refs) {
      SceneObject* o = r.get();
      if (!o) continue;  // went with a destroyed parent
      destroy_object_now(o);
      if (o->parent_) {
        // The flag puts each parent on the list once, however many of its children died.
        if (!o->parent_->sweep_children_) parents.emplace_back(o->parent_);
        o->parent_->sweep_children_ = true;
      } else if (std::find(scenes.begin(), scenes.end(), o->scene_) == scenes.end())
        scenes.push_back(o->scene_);
    }
    for (auto& p : parents)  // a parent that died itself goes, with its children, from its own parent
      if (SceneObject* o = p.get()) {
        o->sweep_children_ = false;
        std::erase_if(o->children_, [](const std::unique_ptr<SceneObject>& c) { return !*c->alive_flag(); });
      }
    for (Scene* s : scenes) s->drop_dead_roots();
  }
  if (compact_components_) compact();
}

void Engine::unload_scene(std::unique_ptr<Scene>& scene) {
  if (!scene) return;
  // All roots are marked before any hook runs, so a hook in the first one already sees the others
  // as going away.
  for (auto& r : scene->roots_) r->mark_destroying();
  for (auto& r : scene->roots_) destroy_object_now(r.get());
  scene.reset();
  compact();
}

void Engine::set_active_scene(std::unique_ptr<Scene> s) {
  // Pending requests are settled while the old scene still exists.
  run_destruction();
  if (active_) unload_scene(active_);
  active_ = std::move(s);
}

// ---- the frame ----

// Its own function, so that the rest of the frame has no local to clean up if a step throws (in the
// browser build each call made where one would be goes through a JavaScript trampoline).
void Engine::run_posted() {
  std::vector<std::function<void()>> posted;
  {
    std::lock_guard lock(post_mutex_);
    // Swapping under the lock lets the work run without it, so a posted function may call post()
    // itself; what it adds runs next frame.
    posted.swap(posted_);
  }
  for (auto& fn : posted) guarded("main-thread work", fn);
}

void Engine::run_frame(double real_seconds) {
  update(real_seconds);
  draw();
}

void Engine::update(double real_seconds) {
  // A negative time asks for the configured fixed step; zero is kept as zero.
  if (real_seconds < 0) real_seconds = config_.fixed_step;
  clock_.advance(real_seconds);

  run_phase_hooks(FramePhase::InputPoll);

  run_posted();
  run_phase_hooks(FramePhase::MainQueue);

  // Starts come before the frame hooks, so a component ready by now gets on_start and its first
  // on_frame in the same frame.
  run_starts();
  run_phase_hooks(FramePhase::Start);

  run_frames_of_components();
  run_phase_hooks(FramePhase::Frame);

  routines_.tick();
  run_phase_hooks(FramePhase::Routines);

  delayed_.tick();
  run_phase_hooks(FramePhase::DelayedCalls);

  tweens_.tick();
  run_phase_hooks(FramePhase::Tweens);

  run_phase_hooks(FramePhase::Physics);
  run_phase_hooks(FramePhase::TerrainSwap);

  run_destruction();
  run_phase_hooks(FramePhase::Destroy);

  // Follows destruction, so requests queued earlier in the frame are carried out before a scene is
  // replaced.
  guarded("the scene change", [this] { scenes_.process(); });
  run_phase_hooks(FramePhase::SceneChange);

  run_phase_hooks(FramePhase::PrefsCommit);
}

void Engine::draw() {
  run_phase_hooks(FramePhase::Draw);
}

void Engine::run_frames(int n) {
  for (int i = 0; i < n && !quit_requested_; ++i) run_frame();
}

void Engine::run_for(double seconds) {
  // Rounds up to whole steps: 2.5 steps become 3. The small subtraction absorbs rounding error, so
  // a quotient of 3.0000000000000004 gives 3 and not 4.
  int n = static_cast<int>(std::ceil(seconds / config_.fixed_step - 1e-9));
  run_frames(n);
}

void Engine::shutdown() {
  if (shut_down_) return;
  // Set before the hooks, so a shutdown call from one of them, or the later one from the
  // destructor, returns at once.
  shut_down_ = true;
  // Works on a copy made of Refs, because on_quit may add or destroy components while the loop
  // runs.
  std::vector<Ref<Component>> all(components_.begin(), components_.end());
  for (auto& r : all) {
    Component* c = r.get();
    if (c && c->created_ && !c->destroying_) guarded("on_quit", [c] { c->on_quit(); });
  }
  for (auto& fn : quit_hooks_) guarded("a quit step", fn);
}

}  // namespace dd
