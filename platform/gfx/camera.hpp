#pragma once
// Camera: a view into the scene (vertical field of view, near and far planes, clear colour) and the
// projections between world and screen that the HUD, indicators and the window share. The camera looks
// along its object's forward (+Z). Component of its object; main thread only.
#include <glm/glm.hpp>

#include "platform/core/component.hpp"

namespace dd {

class Camera : public Component {
 public:
  float field_of_view = 60.0f;  // vertical, degrees
  float near_plane = 0.05f;
  float far_plane = 1000.0f;
  glm::vec4 clear_color{0.45f, 0.62f, 0.85f, 1.0f};
  bool sky = true;  // the window draws its sky behind the world; false: only clear_color

  int depth = 0;  // cameras draw in increasing depth

  // The main camera: the enabled, active camera whose object is tagged "MainCamera", else the first
  // enabled, active camera; nullptr when there is none.
  static Camera* main(Engine& engine);

  // Camera space is x right, y up, z forward. The view matrix returned here follows the OpenGL
  // convention (looking down -z) so it pairs with projection_matrix().
  glm::mat4 view_matrix() const;
  glm::mat4 projection_matrix(float aspect) const;

  // Screen pixels (origin top-left) and the depth along the view direction (negative: behind).
  glm::vec3 world_to_screen(const glm::vec3& world, const glm::vec2& screen) const;
  glm::vec3 world_to_screen(const glm::vec3& world) const;  // against Screen::of(engine())
  // Viewport coordinates: (0,0) bottom-left, (1,1) top-right, z the depth as above.
  glm::vec3 world_to_viewport(const glm::vec3& world, float aspect) const;
  // The world ray through a screen pixel: origin on the near plane and unit direction.
  void screen_ray(const glm::vec2& pixel, const glm::vec2& screen, glm::vec3& origin,
                  glm::vec3& direction) const;
  bool is_visible(const glm::vec3& world, const glm::vec2& screen) const;
};

}  // namespace dd
