#pragma once
// SceneManager: the build list (index -> name -> builder) and scene loads. A load replaces the active
// scene in the frame's scene-change step. An async load runs the entry's `prepare` step as a job of
// the process's worker threads (real progress, 0 to 0.9; nothing is joined, so the page's main
// thread never blocks on it) and holds at 0.9 until allow_activation(). Owned by the Engine; main
// thread only (prepare steps run on a worker and must not touch the engine).
#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/job_pool.hpp"
#include "platform/core/threads.hpp"

namespace dd {

class Engine;
class Scene;

// Written by a prepare step on its worker thread, read by the main thread.
class LoadProgress {
 public:
  void set(float fraction) { value_.store(fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction)); }
  float get() const { return value_.load(); }

 private:
  std::atomic<float> value_{0.0f};
};

struct SceneEntry {
  std::string name;
  std::function<void(Scene&)> build;
  // Optional heavy work off the main thread; its result reaches the builder as Scene::prepared().
  using Prepare = std::function<std::any(LoadProgress&)>;
  Prepare prepare;
  // Optional, in place of `prepare`: called on the main thread as a load starts, it returns this load's
  // prepare step holding copies of what that step needs of the engine (stored data, say), which the
  // step itself must not touch.
  std::function<Prepare(Engine&)> plan{};
};

class AsyncLoad {
 public:
  float progress() const;  // 0..0.9 while preparing or held; 1 once the scene is active
  bool is_done() const { return done_; }
  // The preparation has finished and handed its result over (the scene can be activated).
  bool is_prepared() const { return prepared_.load(); }
  void allow_activation() { allowed_ = true; }
  bool activation_allowed() const { return allowed_; }
  const std::string& scene_name() const { return name_; }

 private:
  friend class SceneManager;
  std::string name_;
  int index_ = -1;
  LoadProgress prep_progress_;
  std::atomic<bool> prepared_{false};
  std::any result_;  // written by the preparation before prepared_
  bool allowed_ = false;
  bool done_ = false;
};

class SceneManager {
 public:
  explicit SceneManager(Engine& engine) : engine_(engine) {}

  // Headless runs take no real time per frame, so a load racing them would finish after a different
  // number of frames on every run; with this set, load_async waits for the preparation instead, which
  // keeps runs repeatable (the progress still passes through the worker's reports).
  bool wait_for_preparation = false;

  int add(SceneEntry entry);  // returns the build index
  int scene_count() const { return static_cast<int>(entries_.size()); }
  int index_of(const std::string& name) const;  // -1 when unknown
  const SceneEntry* entry(int index) const;

  // Replaces the active scene at the end of this frame. False (and a warning) for an unknown scene.
  // A scene that is already loading is not loaded again: one log line, and the load under way
  // stands (load returns true, load_async nothing).
  bool load(const std::string& name);
  bool load(int build_index);
  std::shared_ptr<AsyncLoad> load_async(const std::string& name);
  // A load of this scene was asked for and has not switched to it yet.
  bool is_loading(const std::string& name) const;

  const std::string& active_scene_name() const;
  Scene* active_scene() const;
  bool change_pending() const { return pending_index_ >= 0 || async_ != nullptr; }

  // Frame step: carries out a requested change.
  void process();

 private:
  void switch_to(int index, std::any prepared);
  SceneEntry::Prepare prepare_step(const SceneEntry& e);
  Engine& engine_;
  std::vector<SceneEntry> entries_;
  int pending_index_ = -1;
  std::shared_ptr<AsyncLoad> async_;
  // Last, so destroyed first: no preparation outlives the rest. It asks for as many threads as a load
  // spreads its work over (parallel_for), so that the pool has them before the first load: in the
  // browser only the main thread can add one.
  JobShare preparation_{load_threads(), "scene"};
};

}  // namespace dd
