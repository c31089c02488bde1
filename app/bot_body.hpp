#pragma once
// BotBody: what the bot sees of the game scene and the means it acts through, the same a player has:
// the view (yaw, pitch), the walk axis, keys and UI clicks. Seeing is reading the scene: where the
// player and its view are, what the terrain looks like along a line of sight (a ray, as the eye would
// see it), the HUD and the stored figures the HUD shows. Main thread only.
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/game_host.hpp"
#include "platform/core/ref.hpp"

class DigItems;

namespace dd {
class FirstPersonMotor;
class SceneObject;
}  // namespace dd

namespace dd::app {

class BotBody {
 public:
  explicit BotBody(GameHost& host) : host_(host) {}

  GameHost& host() { return host_; }
  Engine& engine() { return host_.engine(); }

  // Drops what was seen of the last scene.
  void forget();

  // ---- seeing ----
  FirstPersonMotor* player();
  // The buried items of the scene by ID, and one of them.
  const std::vector<DigItems*>& items();
  DigItems* item(int id);
  glm::vec3 feet();
  // Where the shovel's dig ray starts (just below the eyes), and where the item detector looks from.
  glm::vec3 blade();
  glm::vec3 eye();
  // The distance along a line of sight from `from` to the first terrain surface, within `reach`.
  std::optional<float> terrain_along(glm::vec3 from, glm::vec3 dir, float reach);
  // The height of the ground surface below a point (the top surface under a high ray), if any.
  std::optional<float> surface_below(glm::vec3 at);
  // The ground surface at `n` points on a circle round `centre`, seen from a metre above it; a point
  // where the earth rises higher than that has an infinite height.
  std::vector<glm::vec3> ground_around(glm::vec3 centre, float radius, int n);
  // An active UI object at the path (null when missing or hidden).
  SceneObject* ui(const std::string& path);
  bool shown(const std::string& path) { return ui(path) != nullptr; }
  // Whether the feet stand on ground firm and level enough to jump from.
  bool on_ground();
  float energy();
  int coins();
  int bag_fill();
  int bag_capacity();

  // ---- acting ----
  // Turns the view so the dig ray (or the eyes) point at `target`.
  void aim_blade_at(glm::vec3 target);
  void aim_eye_at(glm::vec3 target);
  // Turns the view to a yaw and pitch (degrees).
  void look(glm::vec2 yaw_pitch);
  // Walks towards a ground point (its height ignored) at a speed that eases off on arrival; the view
  // stays where it looks. Returns the horizontal distance left.
  float walk_towards(glm::vec3 target, float ease = 2.5f);
  void stand();
  // Dig mode on or off, through its key; the HUD's "DIG MODE ON" badge tells the current mode.
  void dig_mode(bool on);
  void jump();
  bool click(const std::string& path) { return host_.click(path).empty(); }
  void press(const std::string& key) { host_.press(key); }

 private:
  struct UiEntry {
    Ref<SceneObject> object;
    int64_t looked_at = -1000;
  };
  GameHost& host_;
  int64_t dig_toggle_frame_ = -100;
  Ref<FirstPersonMotor> player_;
  std::vector<Ref<DigItems>> items_;
  std::vector<DigItems*> item_list_;
  std::unordered_map<std::string, UiEntry> ui_;
};

}  // namespace dd::app
