/*
 * Turns load requests into a change of the active scene. A plain load leaves only a build index,
 * an async one a shared AsyncLoad whose preparation runs as a queued job. process then carries out
 * at most one request a call, the plain one first, by creating the scene, making it active and
 * running its builder inside one engine batch. A std::exception from planning, preparing or
 * building is logged, and the load goes on with what it has.
 */
#include "platform/core/scene_manager.hpp"

#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"

namespace dd {

float AsyncLoad::progress() const {
  if (done_) return 1.0f;
  // Reports are scaled into the first 0.9, so a step reporting 0.5 shows 0.45. The finished flag
  // counts as 1: a step that reported nothing, or failed, still ends at 0.9.
  return 0.9f * (prepared_.load() ? 1.0f : prep_progress_.get());
}

int SceneManager::add(SceneEntry entry) {
  entries_.push_back(std::move(entry));
  return static_cast<int>(entries_.size()) - 1;
}

int SceneManager::index_of(const std::string& name) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == name) return static_cast<int>(i);
  return -1;
}

const SceneEntry* SceneManager::entry(int index) const {
  return index >= 0 && index < scene_count() ? &entries_[index] : nullptr;
}

bool SceneManager::load(const std::string& name) {
  int i = index_of(name);
  if (i < 0) {
    Log::warning("scene: no scene named \"" + name + "\" in the build list");
    return false;
  }
  if (is_loading(name)) {
    Log::line("scene: \"" + name + "\" is already loading; the second load is refused");
    return true;
  }
  // There is one slot: a load of a different scene before process runs replaces this one.
  pending_index_ = i;
  return true;
}

bool SceneManager::load(int build_index) {
  if (!entry(build_index)) {
    Log::warning("scene: no scene at build index " + std::to_string(build_index));
    return false;
  }
  if (is_loading(entries_[build_index].name)) {
    Log::line("scene: \"" + entries_[build_index].name + "\" is already loading; the second load is refused");
    return true;
  }
  pending_index_ = build_index;
  return true;
}

std::shared_ptr<AsyncLoad> SceneManager::load_async(const std::string& name) {
  int i = index_of(name);
  if (i < 0) {
    Log::warning("scene: no scene named \"" + name + "\" in the build list");
    return nullptr;
  }
  if (is_loading(name)) {
    // A second caller (two transitions racing) must not start the same scene twice.
    Log::line("scene: \"" + name + "\" is already loading; the second load is refused");
    return nullptr;
  }
  auto a = std::make_shared<AsyncLoad>();
  a->name_ = name;
  a->index_ = i;
  if (auto prep = prepare_step(entries_[i])) {
    // The job holds the load: one the game has dropped finishes and goes on its own.
    preparation_.queue([a, prep = std::move(prep)] {
      try {
        a->result_ = prep(a->prep_progress_);
      } catch (const std::exception& ex) {
        Log::warning(std::string("scene: preparing failed: ") + ex.what());
      }
      // Set last, and after a failure too: process reads result_ only once it sees this flag, and
      // a failed step then activates with an empty result.
      a->prepared_.store(true);
    });
    if (wait_for_preparation) preparation_.wait_idle();
  } else {
    a->prepared_.store(true);
  }
  async_ = a;
  return a;
}

bool SceneManager::is_loading(const std::string& name) const {
  int i = index_of(name);
  return i >= 0 && (pending_index_ == i || (async_ && async_->index_ == i));
}

const std::string& SceneManager::active_scene_name() const {
  static const std::string none;
  Scene* s = engine_.active_scene();
  return s ? s->name() : none;
}

Scene* SceneManager::active_scene() const {
  return engine_.active_scene();
}

void SceneManager::process() {
  if (pending_index_ >= 0) {
    int i = pending_index_;
    // Cleared before the build, so that a load the builder asks for is kept for the next call.
    pending_index_ = -1;
    std::any prepared;
    if (auto prep = prepare_step(entries_[i])) {
      LoadProgress p;
      try {
        prepared = prep(p);
      } catch (const std::exception& ex) {
        Log::warning(std::string("scene: preparing failed: ") + ex.what());
      }
    }
    switch_to(i, std::move(prepared));
    return;
  }
  if (async_ && async_->prepared_.load() && async_->allowed_) {
    // Taken out of async_ first: while the builder runs, is_loading no longer reports this load
    // and a new one can be stored.
    std::shared_ptr<AsyncLoad> a = std::move(async_);
    switch_to(a->index_, std::move(a->result_));
    a->done_ = true;
  }
}

SceneEntry::Prepare SceneManager::prepare_step(const SceneEntry& e) {
  if (!e.plan) return e.prepare;
  try {
    return e.plan(engine_);
  } catch (const std::exception& ex) {
    Log::warning(std::string("scene: planning the load of \"") + e.name + "\" failed: " + ex.what());
    // An empty step means no preparation: the load goes ahead with nothing prepared.
    return nullptr;
  }
}

void SceneManager::switch_to(int index, std::any prepared) {
  auto scene = std::make_unique<Scene>(engine_, entries_[index].name, index);
  scene->prepared() = std::move(prepared);
  engine_.set_active_scene(std::move(scene));
  Scene* s = engine_.active_scene();
  engine_.begin_batch();
  try {
    if (entries_[index].build) entries_[index].build(*s);
  } catch (const std::exception& ex) {
    Log::warning(std::string("scene: building \"") + entries_[index].name + "\" failed: " + ex.what());
  }
  engine_.end_batch();
  // The prepared data serves the builder alone, so it is released once the build is over.
  s->prepared().reset();
}

}  // namespace dd
