#pragma once
// The buried-item tests' ground: the real digging service over a 16 m cube of 2x2x2 chunks with flat
// ground at y = 8 (its top), so items can be buried, reached and dug free by real dig edits.
#include <functional>
#include <string>

#include "platform/core/scene.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/terrain/terrain_dig_service.hpp"
#include "tests/platform/terrain/terrain_test_support.hpp"  // dig()
#include "tests/support/test_engine.hpp"

namespace dd::test {

inline constexpr float kGroundY = 8.0f;

// Loads a scene with the terrain and whatever `build` adds; returns the service.
inline TerrainDigService* load_dug_scene(TestEngine& te, const std::string& name,
                                         const std::function<void(Scene&)>& build) {
  te.load(name, [&build](Scene& s) {
    SceneObject* o = s.create("Terrain");
    o->add_component<TerrainDigSettings>()->chunks = {2, 2, 2};
    o->add_component<TerrainDigService>();
    build(s);
  });
  return te->find_component<TerrainDigService>();
}

}  // namespace dd::test
