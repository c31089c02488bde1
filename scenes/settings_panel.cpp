// The game's settings panel: the music and sound volumes, and the player's options.
#include "frontend/settings.hpp"
#include "scenes/hud.hpp"
#include "scenes/options_ui.hpp"
#include "scenes/ui_kit.hpp"
#include "scenes/ui_paths.hpp"

namespace scenes {

using namespace ui_path;

void volume_sliders(dd::SceneObject* panel, Settings* settings) {
  // The left half of the panel; the player's options take the right half.
  dd::Label* c = label(panel, "Music Label", "Music", {{0.5f, 0.0f}, {-480, 170}, {200, 40}}, 28.0f,
                       dd::TextAlign::Left);
  settings->musicSlider = slider(panel, ui_name(kMusic), {{0.5f, 0.0f}, {-200, 170}, {280, 30}});
  place_settings_row(&c->object(), &settings->musicSlider->object(), 0, 0, 0, true);
  c = label(panel, "Sound Label", "Sound", {{0.5f, 0.0f}, {-480, 234}, {200, 40}}, 28.0f,
            dd::TextAlign::Left);
  settings->volumeSlider = slider(panel, ui_name(kSound), {{0.5f, 0.0f}, {-200, 234}, {280, 30}});
  place_settings_row(&c->object(), &settings->volumeSlider->object(), 1, 0, 1, true);
}

dd::SceneObject* build_settings_panel(dd::SceneObject* ui, Settings* settings) {
  dd::Ref<Settings> set(settings);
  // Nearly opaque: the HUD's texts and bars under it would read through the rows otherwise.
  dd::SceneObject* p = panel(ui, ui_name(kSettingsPanel), glm::vec4(0.08f, 0.07f, 0.06f, 0.97f), 0);
  dd::Label* heading = label(p, "Heading", "SETTINGS", {{0.5f, 0.0f}, {0, 80}, {600, 70}}, 52.0f);
  heading->bold = true;
  volume_sliders(p, settings);
  dd::Button* back = button(p, ui_name(kSettingsBack), "BACK", {{0.5f, 1.0f}, {0, -100}, {220, 56}}, [set] {
    if (set) set->OpenPanel(0);
  });
  place_settings_frame(&heading->object(), &back->object());
  add_player_options(p);  // after the back button, so the controls page covers it
  p->set_active(false);
  return p;
}

}  // namespace scenes
