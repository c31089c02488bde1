/*
 * Maps between world space and the screen from the camera's transform, vertical field of view and
 * near and far planes. world_to_viewport does the projection, world_to_screen scales its result to
 * pixels and is_visible tests those; screen_ray runs the same arithmetic backwards. Depth keeps
 * its sign on the way, since x and y alone do not tell front from behind.
 */
#include "platform/gfx/camera.hpp"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/gfx/screen.hpp"

namespace dd {

Screen& Screen::of(Engine& engine) {
  if (auto* s = engine.service<Screen>()) return *s;
  return engine.emplace_service<Screen>();
}

// The first active camera tagged MainCamera wins; failing that, the first active one is used, and
// null comes back when there is none.
Camera* Camera::main(Engine& engine) {
  Camera* first = nullptr;
  for (Camera* c : engine.find_components<Camera>()) {
    if (!c->is_active_and_enabled()) continue;
    if (c->object().tag == "MainCamera") return c;
    if (!first) first = c;
  }
  return first;
}

glm::mat4 Camera::view_matrix() const {
  const Transform& t = transform();
  // Built from position and rotation alone, so the object's own scale does not stretch the view.
  glm::mat4 world = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  // Flip z so that the camera's forward becomes OpenGL's -z.
  return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(world);
}

glm::mat4 Camera::projection_matrix(float aspect) const {
  return glm::perspective(glm::radians(field_of_view), aspect > 0 ? aspect : 1.0f, near_plane, far_plane);
}

glm::vec3 Camera::world_to_viewport(const glm::vec3& world, float aspect) const {
  const Transform& t = transform();
  glm::vec3 local = glm::inverse(t.rotation()) * (world - t.position());
  float depth = local.z;
  float tan_half = std::tan(glm::radians(field_of_view) * 0.5f);
  // Points behind the camera project mirrored; dividing by |depth| keeps them on the side they are on,
  // which is what an edge indicator needs.
  float d = std::fabs(depth) < 1e-6f ? 1e-6f : std::fabs(depth);
  // With a 90 degree field of view, aspect 1 and a local point (1, 0, 2), nx is 1 / (2 * 1) = 0.5,
  // which gives viewport x 0.75.
  float nx = local.x / (d * tan_half * (aspect > 0 ? aspect : 1.0f));
  float ny = local.y / (d * tan_half);
  return {0.5f + 0.5f * nx, 0.5f + 0.5f * ny, depth};
}

glm::vec3 Camera::world_to_screen(const glm::vec3& world, const glm::vec2& screen) const {
  glm::vec3 v = world_to_viewport(world, screen.y > 0 ? screen.x / screen.y : 1.0f);
  // Viewport y grows upward but pixel y grows downward, hence the flip.
  return {v.x * screen.x, (1.0f - v.y) * screen.y, v.z};
}

glm::vec3 Camera::world_to_screen(const glm::vec3& world) const {
  return world_to_screen(world, Screen::of(engine()).size());
}

void Camera::screen_ray(const glm::vec2& pixel, const glm::vec2& screen, glm::vec3& origin,
                        glm::vec3& direction) const {
  float aspect = screen.y > 0 ? screen.x / screen.y : 1.0f;
  float tan_half = std::tan(glm::radians(field_of_view) * 0.5f);
  float nx = screen.x > 0 ? pixel.x / screen.x * 2.0f - 1.0f : 0.0f;
  float ny = screen.y > 0 ? 1.0f - pixel.y / screen.y * 2.0f : 0.0f;
  glm::vec3 local_dir = glm::normalize(glm::vec3(nx * tan_half * aspect, ny * tan_half, 1.0f));
  const Transform& t = transform();
  direction = t.rotation() * local_dir;
  // The distance is measured along the ray, so off-centre origins lie slightly nearer than the
  // flat near plane.
  origin = t.position() + direction * near_plane;
}

bool Camera::is_visible(const glm::vec3& world, const glm::vec2& screen) const {
  glm::vec3 s = world_to_screen(world, screen);
  return s.z > near_plane && s.z < far_plane && s.x >= 0 && s.x <= screen.x && s.y >= 0 && s.y <= screen.y;
}

}  // namespace dd
