/*
 * Builds a scenery-only version of the game's place and keeps a camera circling it.
 * build_menu_backdrop creates the land, props, stalls and a camera that carries the orbit
 * component. From then on the orbit works alone: each frame moves its angle on, and place turns
 * angle, radius and height into the camera's pose.
 */
#include "scenes/menu_backdrop.hpp"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <numbers>

#include "platform/core/engine.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/gfx/camera.hpp"
#include "platform/terrain/height_terrain.hpp"
#include "platform/terrain/terrain_generator.hpp"
#include "scenes/game_content.hpp"
#include "scenes/game_world.hpp"
#include "scenes/models.hpp"
#include "scenes/props.hpp"

namespace scenes {

void BackdropOrbit::on_frame() {
  constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
  // The default period of 240 gives 1.5 degrees a second. The floor of 1 keeps a zero period from
  // dividing by zero, and fmod holds the angle within one turn.
  angle = std::fmod(angle + kTurn * engine().clock().unscaled_delta() / std::max(period, 1.0f), kTurn);
  place();
}

void BackdropOrbit::place() {
  glm::vec3 eye = centre + glm::vec3(radius * std::sin(angle), height, radius * std::cos(angle));
  // The aim is 1.5 above the centre: from radius 22 and height 6.5 the view drops 5 over 22, a
  // pitch of about 12.8 degrees.
  glm::vec3 look = glm::normalize(centre + glm::vec3(0.0f, 1.5f, 0.0f) - eye);
  float yaw = glm::degrees(std::atan2(look.x, look.z));
  float pitch = glm::degrees(-std::asin(look.y));
  object().transform().set_position(eye);
  object().transform().set_local_euler_angles({pitch, yaw, 0.0f});
}

void build_menu_backdrop(dd::Scene& scene) {
  const dd::GameTerrainLayout layout = dd::game_terrain_layout();
  // The whole height terrain, without the hole the game's voxels fill, and without its collider.
  dd::SceneObject* land = scene.create("Backdrop Terrain");
  land->transform().set_position(layout.terrain_position);
  auto* height = land->add_component<dd::HeightTerrain>();
  height->add_collider = false;
  height->data = game_height_data();
  build_props(scene, *game_height_data(), layout.terrain_position, layout.hole_min(), layout.hole_max());
  // The stalls as models only.
  const struct {
    glm::vec2 xz;
    glm::vec4 colour;
    const char* sign;
  } stalls[] = {{kTraderStall, {0.85f, 0.2f, 0.15f, 1.0f}, "TRADER"},
                {kEnergyPump, {0.2f, 0.45f, 0.85f, 1.0f}, "ENERGY"},
                {kMapBoard, {0.2f, 0.6f, 0.3f, 1.0f}, "MAP"}};
  for (const auto& s : stalls) {
    dd::SceneObject* o = scene.create(std::string("Backdrop ") + s.sign);
    // add_stall_parts puts its floor half the size's height below the holder, hence 0.7 for a
    // height of 1.4.
    o->transform().set_position(on_ground(s.xz, 0.7f));
    o->transform().set_local_euler_angles({0.0f, 180.0f, 0.0f});
    add_stall_parts(o, {1.2f, 1.4f, 0.8f}, s.colour, s.sign);
  }
  dd::SceneObject* eye = scene.create("Backdrop Camera");
  eye->tag = "MainCamera";
  auto* cam = eye->add_component<dd::Camera>();
  cam->far_plane = 400.0f;
  auto* orbit = eye->add_component<BackdropOrbit>();
  orbit->centre = on_ground(kSpawn);
  orbit->radius = 22.0f;
  orbit->height = 6.5f;
}

}  // namespace scenes
