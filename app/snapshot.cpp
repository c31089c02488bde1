/*
 * Gathers the state of a running engine into one JSON object and writes it to disk. make_snapshot
 * fills the members, using a helper for each part that needs a list or a lookup. Parts that do not
 * exist at the moment still get their member: found_items becomes an empty array and player
 * becomes null. The write_snapshot that takes an engine makes the snapshot and hands it to the
 * other one, so both produce the same text.
 */
#include "app/snapshot.hpp"

#include <variant>

#include "ads/ads_snapshot.hpp"
#include "app/player_access.hpp"
#include "items/dig_items.hpp"
#include "platform/core/engine.hpp"
#include "platform/files/files.hpp"
#include "platform/physics/first_person_motor.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/ui_rect.hpp"
#include "platform/ui/ui_tree.hpp"
#include "state/json_files_data.hpp"

namespace dd::app {
namespace {

nlohmann::json vec(glm::vec3 v) {
  return nlohmann::json::array({v.x, v.y, v.z});
}

nlohmann::json prefs_json(Engine& e) {
  nlohmann::json out = nlohmann::json::object();
  for (auto& entry : PreferenceStore::of(e).listing()) {
    auto& slot = out[entry.first];
    // The visit assigns whichever type the entry holds, so the JSON value keeps the stored type
    // instead of turning into text.
    std::visit([&slot](const auto& v) { slot = v; }, entry.second);
  }
  return out;
}

nlohmann::json found_items_json() {
  nlohmann::json out = nlohmann::json::array();
  if (!JsonFiles_Data::instance) return out;
  for (const Item_Data& d : JsonFiles_Data::instance->_Data.Items)
    out.push_back({{"ItemName", d.ItemName}, {"Quantity", d.Quantity}, {"Price", d.Price}});
  return out;
}

nlohmann::json player_json(Engine& e) {
  FirstPersonMotor* p = find_player(e);
  // nullptr converts to a JSON null, which tells a reader there is no player, as opposed to one at
  // the origin.
  if (!p) return nullptr;
  return {{"position", vec(p->transform().position())}, {"yaw", p->yaw()}, {"pitch", p->pitch()}};
}

nlohmann::json items_json(Engine& e) {
  nlohmann::json out = nlohmann::json::array();
  for (DigItems* d : buried_items(e))
    out.push_back({{"id", d->id()},
                   {"name", d->ItemName},
                   {"state", d->phase()},
                   {"position", vec(d->transform().position())},
                   {"active", d->object().active_in_hierarchy()}});
  return out;
}

nlohmann::json ui_json(Engine& e) {
  nlohmann::json out = nlohmann::json::array();
  UiLayoutPass pass;  // each rectangle once, however long the lists
  for (const UiEntry& u : list_ui(e)) {
    nlohmann::json j = {{"path", u.path}, {"active", u.active}, {"kind", u.info.kind}};
    // This member and the three below are written only when the element has them, so a reader must
    // allow for their absence.
    if (u.info.text) j["text"] = *u.info.text;
    if (u.info.value) j["value"] = *u.info.value;
    if (u.info.interactable) j["interactable"] = *u.info.interactable;
    if (u.info.color) j["color"] = {u.info.color->x, u.info.color->y, u.info.color->z, u.info.color->w};
    // Where it is on screen, in pixels from the top-left corner: [x, y, width, height].
    if (const auto* r = u.object ? u.object->get_component<UiRect>() : nullptr) {
      Rect s = r->screen_rect();
      j["rect"] = {s.x, s.y, s.w, s.h};
    }
    out.push_back(std::move(j));
  }
  return out;
}

}  // namespace

nlohmann::json make_snapshot(Engine& e) {
  nlohmann::json s;
  s["scene"] = e.scenes().active_scene_name();
  s["frame"] = e.frame();
  s["game_time"] = e.clock().now();
  s["time_scale"] = e.clock().time_scale();
  s["prefs"] = prefs_json(e);
  s["found_items"] = found_items_json();
  s["player"] = player_json(e);
  s["items"] = items_json(e);
  s["ads"] = AdsSnapshot(e);
  s["ui"] = ui_json(e);
  return s;
}

bool write_snapshot(Engine& e, const std::filesystem::path& file, std::string* error) {
  return write_snapshot(make_snapshot(e), file, error);
}

bool write_snapshot(const nlohmann::json& snapshot, const std::filesystem::path& file, std::string* error) {
  // Indents by two spaces and leaves non-ASCII text as UTF-8. With the replace handler, bytes that
  // are not valid UTF-8 become the replacement character; the default handler would throw and no
  // snapshot would be written.
  std::string text = snapshot.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  return write_file_atomic(file, text, error);
}

}  // namespace dd::app
