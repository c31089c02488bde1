// The game's settings panel: the music and sound volumes.
#include "frontend/settings.hpp"
#include "scenes/hud.hpp"
#include "scenes/ui_kit.hpp"
#include "scenes/ui_paths.hpp"

namespace scenes {

using namespace ui_path;

void volume_sliders(dd::SceneObject* panel, Settings* settings) {
  label(panel, "Music Label", "Music", {{0.5f, 0.35f}, {-220, 0}, {200, 40}}, 28.0f, dd::TextAlign::Left);
  settings->musicSlider = slider(panel, ui_name(kMusic), {{0.5f, 0.35f}, {80, 0}, {360, 30}});
  label(panel, "Sound Label", "Sound", {{0.5f, 0.5f}, {-220, 0}, {200, 40}}, 28.0f, dd::TextAlign::Left);
  settings->volumeSlider = slider(panel, ui_name(kSound), {{0.5f, 0.5f}, {80, 0}, {360, 30}});
}

dd::SceneObject* build_settings_panel(dd::SceneObject* ui, Settings* settings) {
  dd::Ref<Settings> set(settings);
  dd::SceneObject* p = panel(ui, ui_name(kSettingsPanel), kPanelColour, 0);
  label(p, "Heading", "SETTINGS", {{0.5f, 0.15f}, {0, 0}, {600, 60}}, 48.0f);
  volume_sliders(p, settings);
  button(p, ui_name(kSettingsBack), "BACK", {{0.5f, 0.75f}, {0, 0}, {220, 56}}, [set] {
    if (set) set->OpenPanel(0);
  });
  p->set_active(false);
  return p;
}

}  // namespace scenes
