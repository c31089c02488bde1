/*
 * Casts one short ray for two uses: CheckDig asks whether it hits, and DigGround casts it afresh
 * and sends an edit at the hit point to the terrain service that on_start looked up. No hit is
 * kept between the two, so a blade that moved after a check digs where it points now.
 */
#include "digging/dig_tool.hpp"

#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"

void DigTool::on_start() {
  terrainRuntime = engine().find_component<dd::TerrainDigService>();
  if (terrainRuntime) return;
  dd::Log::warning("DigTool: the dig tool needs a terrain-digging service in the scene and will be disabled");
  set_enabled(false);
}

std::optional<dd::RaycastHit> DigTool::cast_dig_ray() {
  return dd::PhysicsWorld::of(engine()).raycast(transform().position(), transform().forward(), rayFar,
                                                InteractLayer);
}

bool DigTool::CheckDig() {
  return cast_dig_ray().has_value();
}

void DigTool::DigGround() {
  auto hit = cast_dig_ray();
  // Disabling the component in on_start does not stop a direct call to this method, so the missing
  // service is checked here too.
  if (!hit || !terrainRuntime) return;
  // The stalagmite's values and the paint target keep their defaults: the dig loop never varies them.
  const dd::Modification m{.point = hit->point,
                           .brush = brush,
                           .action = action,
                           .texture_index = textureIndex,
                           .opacity = opacity,
                           .size = size};
  if (editAsynchronously)
    terrainRuntime->modify_queued(m);
  else
    terrainRuntime->modify(m);
}

void DigTool::on_frame() {
  auto& input = dd::Input::of(engine());
  // Persisting wins when both keys go down in the same frame.
  if (input.key_down(keyToPersistData)) {
    if (terrainRuntime) terrainRuntime->persist_all();
    dd::Log::line("Persisted all modified chunks");
  } else if (input.key_down(keyToDeleteData)) {
    if (terrainRuntime) terrainRuntime->delete_all_persisted_data();
    dd::Log::line("Deleted all persisted data");
  }
}
