#pragma once
// TestEngine: a headless engine with a fresh temporary data folder and the fixed 1/60 s step.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"

namespace dd::test {

// A temporary folder removed with its owner.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
      path_ = base / ("digdeep-test-" + std::to_string(rd()));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct TestEngine {
  explicit TestEngine(uint64_t seed = 1) : TestEngine(std::make_shared<TempDir>(), seed) {}
  // Reuses a data folder (for restarts).
  TestEngine(std::shared_ptr<TempDir> dir, uint64_t seed = 1) : data(std::move(dir)) {
    Log::set_stderr(false);
    EngineConfig cfg;
    cfg.data_dir = data->path();
    cfg.seed = seed;
    engine = std::make_unique<Engine>(cfg);
  }
  Engine& operator*() { return *engine; }
  Engine* operator->() { return engine.get(); }
  // Adds a scene built by `build` and loads it (active after one frame).
  Scene& load(const std::string& name, std::function<void(Scene&)> build) {
    int i = engine->scenes().index_of(name);
    if (i < 0) i = engine->scenes().add({name, std::move(build), nullptr});
    engine->scenes().load(i);
    engine->run_frame();
    return *engine->active_scene();
  }
  std::shared_ptr<TempDir> data;
  std::unique_ptr<Engine> engine;
};

}  // namespace dd::test
