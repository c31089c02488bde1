#pragma once
// DigTool: turns a shovel swing into a terrain edit: a short ray from its position along its forward
// direction, and a request to the scene's terrain-digging service where it meets diggable ground. Also
// has two development keys that persist or delete the stored terrain changes. A component at the
// shovel's blade; main thread only.
#include <cstdint>
#include <optional>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/terrain/terrain_dig_service.hpp"

class DigTool : public dd::Component {
 public:
  // Scene settings.
  bool editAsynchronously = true;
  dd::BrushType brush = dd::BrushType::Sphere;
  dd::ActionType action = dd::ActionType::Dig;
  int textureIndex = 0;
  float size = 4.0f;
  float opacity = 0.5f;
  float rayFar = 0.5f;
  dd::Key keyToPersistData = dd::Key::P;
  dd::Key keyToDeleteData = dd::Key::K;
  uint32_t InteractLayer = 0;  // layer mask of diggable ground
  dd::Ref<dd::TerrainDigService> terrainRuntime;

  // True when the dig ray hits diggable ground right now.
  bool CheckDig();
  // One edit at the dig ray's hit point, if it hits.
  void DigGround();

 protected:
  void on_start() override;
  void on_frame() override;

 private:
  std::optional<dd::RaycastHit> cast_dig_ray();
};
