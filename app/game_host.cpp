/*
 * Carries out scenario and bot commands on the engine. The commands that return text give an empty
 * string when the request was passed on, otherwise the reason it was not. UI commands find their
 * object by path and need it active, view and position commands go through the player access
 * functions, and the others use services fetched from the engine on each call. The flag
 * external_frames_ says who drives the frames: it turns run_frame into a no-op and is what allows
 * screenshots.
 */
#include "app/game_host.hpp"

#include <charconv>
#include <cmath>

#include "app/player_access.hpp"
#include "app/snapshot.hpp"
#include "platform/adnet/local_ad_network.hpp"
#include "platform/core/engine.hpp"
#include "platform/gfx/screen.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/terrain/terrain_dig_service.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/ui_tree.hpp"

namespace dd::app {
namespace {

// The active object at a UI path, or the reason there is none.
std::string find_active(Engine& e, const std::string& path, SceneObject*& out) {
  // The pointer is set even when the object turns out to be inactive, so callers must go by the
  // returned text and not by a non-null result.
  out = find_ui(e, path);
  if (!out) return "no UI object at '" + path + "'";
  if (!out->active_in_hierarchy()) return "'" + path + "' is not active";
  return "";
}

}  // namespace

std::string GameHost::click(const std::string& ui_path) {
  SceneObject* o = nullptr;
  if (auto err = find_active(engine_, ui_path, o); !err.empty()) return err;
  auto* b = o->get_component<Button>();
  if (!b) return "'" + ui_path + "' is not a button";
  // Checked before clicking so that a button that cannot take the click is reported instead of the
  // command seeming to succeed.
  if (!b->can_click()) return "the button '" + ui_path + "' is not interactable";
  b->click();
  return "";
}

std::string GameHost::slide(const std::string& ui_path, float value) {
  SceneObject* o = nullptr;
  if (auto err = find_active(engine_, ui_path, o); !err.empty()) return err;
  auto* s = o->get_component<Slider>();
  if (!s) return "'" + ui_path + "' is not a slider";
  if (!s->interactable) return "the slider '" + ui_path + "' is not interactable";
  s->set_value(value);
  return "";
}

// Key names win over button names. Whatever is not a key name is passed on as a button action, so
// a misspelled name is not reported here.
std::string GameHost::press(const std::string& a) {
  Input& in = Input::of(engine_);
  Key k = key_from_name(a);
  if (k != Key::Unknown)
    in.press_key(k);
  else
    in.press_button(a);
  return "";
}

// Chooses between key and button as press does, so a release has to use the same name as the hold
// it ends.
std::string GameHost::hold(const std::string& a, bool held) {
  Input& in = Input::of(engine_);
  Key k = key_from_name(a);
  if (k != Key::Unknown)
    in.set_key_held(k, held);
  else
    in.set_button_held(a, held);
  return "";
}

std::string GameHost::look(float yaw, float pitch) {
  return player_look(engine_, yaw, pitch);
}
std::string GameHost::teleport(glm::vec3 p) {
  return player_teleport(engine_, p);
}
// Digs a shaft downwards from top, one ball per radius of depth. With radius 1 and depth 3 the
// centres lie 0, 1, 2 and 3 below top, so the lowest ball reaches 4 down. The small tolerance
// keeps the last ball when the summed steps round to just above depth. The radius must be above
// zero, since it is also the step.
std::string GameHost::dig(glm::vec3 top, float radius, float depth) {
  auto* terrain = engine_.find_component<TerrainDigService>();
  if (!terrain) return "there is no terrain to dig in this scene";
  // Balls a radius apart overlap enough to leave smooth walls.
  for (float d = 0.0f; d <= depth + 1e-4f; d += radius)
    terrain->modify({.point = top - glm::vec3(0.0f, d, 0.0f), .size = radius});
  return "";
}

std::string GameHost::aim(int item_id) {
  return player_aim(engine_, item_id);
}

std::string GameHost::walk(float dx, float dz) {
  Input::of(engine_).set_move_axis({dx, dz});
  return "";
}

std::string GameHost::ad(const std::string& what) {
  LocalAdNetwork& net = LocalAdNetwork::of(engine_);
  auto up = net.overlay();
  // The consent form is an overlay too, but it is answered through consent(), so it does not count
  // as an ad here.
  if (!up || up->kind == OverlayKind::ConsentForm) return "no full-screen ad is on screen";
  // Any word other than "watch" is taken as a request to close.
  bool ok = what == "watch" ? net.watch_overlay() : net.close_overlay();
  return ok ? "" : "the ad on screen could not be " + std::string(what == "watch" ? "watched" : "closed");
}

std::string GameHost::consent(bool accept) {
  auto& c = LocalAdNetwork::of(engine_).local_consent();
  if (!c.form_showing()) return "no consent form is on screen";
  return (accept ? c.accept() : c.decline()) ? "" : "the consent form did not take the answer";
}

std::string GameHost::app_state(bool foreground) {
  engine_.set_foreground(foreground);
  return "";
}

std::string GameHost::load(const std::string& scene) {
  // A negative index means the name is unknown; checking it first gives the scenario a reason.
  if (engine_.scenes().index_of(scene) < 0) return "no scene named '" + scene + "'";
  engine_.scenes().load(scene);
  return "";
}

std::string GameHost::pref(const std::string& key, const std::string& type, const std::string& value) {
  PreferenceStore& p = PreferenceStore::of(engine_);
  // The whole text must be used up: "12" parses, while "12abc" and an empty value fail. The type
  // of v sets the range, so 3000000000 is refused as a 32-bit integer. Nothing is stored unless
  // parsing succeeds.
  auto parse = [&value](auto& v) {
    auto r = std::from_chars(value.data(), value.data() + value.size(), v);
    return r.ec == std::errc() && r.ptr == value.data() + value.size();
  };
  if (type == "int") {
    int32_t v = 0;
    if (!parse(v)) return "'" + value + "' is not a 32-bit integer";
    p.set_int(key, v);
  } else if (type == "float") {
    float v = 0;
    // from_chars accepts "inf" and "nan", hence the separate test for a finite value.
    if (!parse(v) || !std::isfinite(v)) return "'" + value + "' is not a float";
    p.set_float(key, v);
  } else if (type == "text") {
    p.set_text(key, value);
  } else {
    return "unknown preference type '" + type + "'";
  }
  return "";
}

std::string GameHost::dump(const std::string& file) {
  std::string err;
  if (!write_snapshot(engine_, file, &err)) return "cannot write the snapshot: " + err;
  return "";
}

std::string GameHost::screenshot(const std::string& file) {
  if (!external_frames_) return "screenshots need the window (drop --headless)";
  // Only queues the path, so an empty answer means the capture was requested, not that the file
  // exists.
  Screen::of(engine_).capture_requests.push_back(file);
  return "";
}

void GameHost::quit() {
  engine_.request_quit();
}
void GameHost::run_frame() {
  // With a window, the frame callback advances the scenario and the window runs the frame; running
  // one here as well would step the game twice.
  if (!external_frames_) engine_.run_frame();
}
double GameHost::frame_seconds() const {
  return engine_.config().fixed_step;
}

}  // namespace dd::app
