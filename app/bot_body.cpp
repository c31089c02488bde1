#include "app/bot_body.hpp"

#include <cmath>
#include <limits>

#include "app/player_access.hpp"
#include "items/dig_items.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/layers.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/first_person_motor.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/ui_tree.hpp"
#include "scenes/ui_paths.hpp"
#include "state/pref_keys.hpp"

namespace dd::app {
namespace {
// Where the game scene puts the blade on the view: a little below and ahead of the eyes.
const glm::vec3 kBladeOffset{0.0f, -0.1f, 0.2f};
constexpr float kHigh = 60.0f;  // above every hill of the game's ground
constexpr int64_t kUiRetryFrames = 10;
}  // namespace

void BotBody::forget() {
  player_.reset();
  items_.clear();
  ui_.clear();
}

FirstPersonMotor* BotBody::player() {
  if (!player_) player_ = find_player(engine());
  return player_.get();
}

const std::vector<DigItems*>& BotBody::items() {
  // Items live as long as their scene; the list is looked up again when one of them is gone.
  bool stale = items_.empty();
  for (const Ref<DigItems>& r : items_) stale = stale || !r;
  if (stale) {
    items_.clear();
    for (DigItems* d : buried_items(engine())) items_.emplace_back(d);
  }
  item_list_.clear();
  for (const Ref<DigItems>& r : items_) item_list_.push_back(r.get());
  return item_list_;
}

DigItems* BotBody::item(int id) {
  for (DigItems* d : items())
    if (d->id() == id) return d;
  return nullptr;
}

glm::vec3 BotBody::feet() {
  FirstPersonMotor* p = player();
  return p ? p->transform().position() : glm::vec3(0.0f);
}

glm::vec3 BotBody::eye() {
  FirstPersonMotor* p = player();
  if (!p) return glm::vec3(0.0f);
  return p->view ? p->view->transform().position() : p->transform().position();
}

void BotBody::look(glm::vec2 yaw_pitch) {
  if (FirstPersonMotor* p = player()) p->set_look(yaw_pitch.x, yaw_pitch.y);
}

glm::vec3 BotBody::blade() {
  FirstPersonMotor* p = player();
  if (!p || !p->view) return eye();
  return p->view->transform().position() + p->view->transform().rotation() * kBladeOffset;
}

std::optional<float> BotBody::terrain_along(glm::vec3 from, glm::vec3 dir, float reach) {
  auto hit = PhysicsWorld::of(engine()).raycast(from, dir, reach, layer_bit(layer::Terrain));
  if (!hit) return std::nullopt;
  return hit->distance;
}

std::optional<float> BotBody::surface_below(glm::vec3 at) {
  glm::vec3 top{at.x, kHigh, at.z};
  auto d = terrain_along(top, {0.0f, -1.0f, 0.0f}, 2.0f * kHigh);
  if (!d) return std::nullopt;
  return kHigh - *d;
}

std::vector<glm::vec3> BotBody::ground_around(glm::vec3 centre, float radius, int n) {
  std::vector<glm::vec3> out;
  for (int k = 0; k < n; ++k) {
    const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(n);
    // Looked at from just above the centre's height, so the walls of a pit do not hide its floor.
    glm::vec3 from = centre + glm::vec3(radius * std::cos(a), 1.0f, radius * std::sin(a));
    // No surface below: the look starts inside the earth, a wall stands there.
    auto d = terrain_along(from, {0.0f, -1.0f, 0.0f}, 4.0f);
    out.push_back(d ? from - glm::vec3(0.0f, *d, 0.0f)
                    : glm::vec3(from.x, std::numeric_limits<float>::infinity(), from.z));
  }
  return out;
}

SceneObject* BotBody::ui(const std::string& path) {
  // Looked up once and kept while the object lives; a path not found is looked for again a little
  // later (rows of the sell panel come and go).
  UiEntry& entry = ui_[path];
  if (!entry.object && engine().frame() - entry.looked_at >= kUiRetryFrames) {
    entry.object = find_ui(engine(), path);
    entry.looked_at = engine().frame();
  }
  SceneObject* o = entry.object.get();
  return o && o->active_in_hierarchy() ? o : nullptr;
}

bool BotBody::on_ground() {
  FirstPersonMotor* p = player();
  auto* c = p ? p->object().get_component<CharacterController>() : nullptr;
  return c && c->is_grounded();
}

float BotBody::energy() {
  return Pref::get(PreferenceStore::of(engine()), Pref::Energy);
}
int BotBody::coins() {
  return Pref::get(PreferenceStore::of(engine()), Pref::CoinCounter);
}
int BotBody::bag_fill() {
  return Pref::get(PreferenceStore::of(engine()), Pref::BagFill);
}
int BotBody::bag_capacity() {
  return Pref::get(PreferenceStore::of(engine()), Pref::BagCapacity);
}

void BotBody::aim_blade_at(glm::vec3 target) {
  // The blade sits off the eyes, so the angles from the eyes are refined once from where the blade
  // would then be.
  look(look_angles(eye(), target));
  look(look_angles(blade(), target));
}

void BotBody::aim_eye_at(glm::vec3 target) {
  look(look_angles(eye(), target));
}

float BotBody::walk_towards(glm::vec3 target, float ease) {
  FirstPersonMotor* p = player();
  if (!p) return 0.0f;
  glm::vec3 d = target - feet();
  d.y = 0.0f;
  const float dist = glm::length(d);
  if (dist < 1e-4f) {
    stand();
    return 0.0f;
  }
  d /= dist;
  // The walk axis is the player's own: x to its right, y ahead.
  const float yaw = glm::radians(p->yaw());
  const glm::vec3 right{std::cos(yaw), 0.0f, -std::sin(yaw)};
  const glm::vec3 ahead{std::sin(yaw), 0.0f, std::cos(yaw)};
  const float speed = std::min(1.0f, dist * ease);
  host_.walk(glm::dot(d, right) * speed, glm::dot(d, ahead) * speed);
  return dist;
}

void BotBody::stand() {
  host_.walk(0.0f, 0.0f);
}

void BotBody::dig_mode(bool on) {
  if (shown(scenes::ui_path::kDigOn) == on) return;
  // One press, then a moment for the badge to follow before pressing again.
  if (engine().frame() - dig_toggle_frame_ < 3) return;
  dig_toggle_frame_ = engine().frame();
  host_.press("F");
}

void BotBody::jump() {
  host_.press("Space");
}

}  // namespace dd::app
