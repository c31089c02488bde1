#pragma once
// The digging game's HUD: the widgets over the view (energy, bag, coins, dig mode, what the detector
// finds, the hint, pause and sell-and-shop buttons) and its panels, each built by one function that
// also hands its widgets to the component that drives them. build_hud lays out the whole HUD; the
// tests that play one part of the game build that part alone. Main thread only.
#include <vector>

class AdTimer;
class DigItemManager;
class ItemDetect;
class Settings;
class ShowelParticle;
namespace dd {
class Image;
class IndicatorMarker;
class Label;
class Scene;
class SceneObject;
class Slider;
class TerrainDigService;
}  // namespace dd

namespace scenes {

struct Player;

// Energy, top left: the bar, its text, the run-out notice and the two refill buttons; the shovel
// drives them.
struct EnergyHud {
  dd::Slider* energy = nullptr;
  dd::Label* text = nullptr;
  dd::Label* info = nullptr;
};
EnergyHud build_energy_hud(dd::SceneObject* ui, ShowelParticle* shovel);

// The bag, below the energy: its bar and "fill / capacity" text; the detector drives them.
struct BagHud {
  dd::Slider* bar = nullptr;
  dd::Label* info = nullptr;
};
BagHud build_bag_hud(dd::SceneObject* ui, ItemDetect* detect);

// The coin counter, top right: the number is its first label; flying coins land on its second child.
dd::SceneObject* coin_counter(dd::SceneObject* ui);

// Dig mode, bottom right: the toggle button (F) and the "DIG MODE ON" badge the shovel shows.
dd::SceneObject* build_dig_mode(dd::SceneObject* ui, ShowelParticle* shovel);

// What the detector finds, centre: the item's name, the grab button and the bag-full notice.
struct DetectorHud {
  dd::SceneObject* grab_button = nullptr;
  dd::Label* name = nullptr;
  dd::Label* inform = nullptr;
};
DetectorHud build_detector_hud(dd::SceneObject* ui, ItemDetect* detect);

// What the shovel can do, centre: the crosshair follows whether a swing would dig, "Too far" says why
// it does not; and the "+1 …" toast of every grab.
void build_dig_feedback(dd::SceneObject* ui, const Player& p, dd::Image* crosshair);

// What build_hud needs from the rest of the scene.
struct HudRefs {
  const Player* player = nullptr;
  dd::TerrainDigService* service = nullptr;
  dd::IndicatorMarker* energy_marker = nullptr;  // on the energy pump
  dd::IndicatorMarker* sell_marker = nullptr;    // on the trader's stall
  Settings* settings = nullptr;
  DigItemManager* registry = nullptr;
  AdTimer* ad_timer = nullptr;
};

struct Hud {
  dd::SceneObject* canvas = nullptr;
  dd::SceneObject* sell_shop = nullptr;
  dd::SceneObject* pause = nullptr;
  dd::SceneObject* settings_panel = nullptr;
  dd::SceneObject* ad_break = nullptr;
  // The panels that free the cursor while they show.
  std::vector<dd::SceneObject*> screens() const { return {sell_shop, pause, settings_panel, ad_break}; }
};

// The whole HUD on a new canvas.
Hud build_hud(dd::Scene& scene, const HudRefs& refs);

// ---- the game's panels (one file each) ----

// Panel 0 of the game's Settings: resume, settings, main menu. Starts hidden.
dd::SceneObject* build_pause_panel(dd::SceneObject* ui, Settings* settings);
// The music and sound labels and sliders of a settings panel (the game's and the main menu's), bound
// to `settings`.
void volume_sliders(dd::SceneObject* panel, Settings* settings);
// Panel 1 of the game's Settings: the music and sound volumes. Starts hidden.
dd::SceneObject* build_settings_panel(dd::SceneObject* ui, Settings* settings);
// The ad break the AdTimer pops up every few minutes of play. Starts hidden.
dd::SceneObject* build_ad_break_panel(dd::SceneObject* ui, AdTimer* ad_timer);

}  // namespace scenes
