#pragma once
// The main menu's backdrop: the game's place (its generated height terrain, props and stalls) seen
// from a camera that circles it slowly behind the buttons. A backdrop only: it has no voxel terrain,
// no colliders and no game components, so it never digs, saves or changes stored state. Scene
// builders and a component of the menu scene; main thread.
#include <glm/glm.hpp>

#include "platform/core/component.hpp"

namespace dd {
class Scene;
}

namespace scenes {

// Circles `centre` at `radius` and `height` above it, looking at it, one turn every `period` real
// seconds (the menu may stop game time).
class BackdropOrbit : public dd::Component {
 public:
  glm::vec3 centre{0.0f};
  float radius = 30.0f;
  float height = 9.0f;
  float period = 240.0f;
  float angle = 0.0f;  // radians

  void on_start() override { place(); }
  void on_frame() override;

 private:
  void place();
};

void build_menu_backdrop(dd::Scene& scene);

}  // namespace scenes
