// The game's pause panel.
#include <functional>
#include <string>

#include "frontend/settings.hpp"
#include "scenes/hud.hpp"
#include "scenes/ui_kit.hpp"
#include "scenes/ui_paths.hpp"

namespace scenes {

using namespace ui_path;

dd::SceneObject* build_pause_panel(dd::SceneObject* ui, Settings* settings) {
  dd::Ref<Settings> set(settings);
  dd::SceneObject* pause = panel(ui, ui_name(kPausePanel), kPanelColour, 0);
  // A short screen stacks the buttons tighter round the middle; a tall one keeps them in its upper
  // half, clear of the medium banner in the bottom-left corner.
  dd::Label* heading = place_for(label(pause, "Heading", "PAUSED", {{0.5f, 0.2f}, {0, 0}, {600, 70}}, 56.0f),
                                 dd::UiForm::Tall, {{0.5f, 0.0f}, {0, 110}, {440, 70}});
  place_for(heading, dd::UiForm::Compact, {{0.5f, 0.5f}, {0, -150}, {600, 70}});
  heading->bold = true;
  struct Entry {
    std::string name;
    const char* caption;
    std::function<void()> click;
  };
  const Entry entries[] = {
      {ui_name(kPauseResume), "RESUME",
       [set] {
         if (set) set->ClosePanel(false);
       }},
      {ui_name(kPauseSettings), "SETTINGS",
       [set] {
         if (set) set->OpenPanel(1);
       }},
      {"Main Menu", "MAIN MENU",
       [set] {
         if (set) set->MainMenuExit();
       }},
  };
  for (int i = 0; i < 3; ++i) {
    const float row = static_cast<float>(i);
    dd::Button* b = button(pause, entries[i].name, entries[i].caption,
                           {{0.5f, 0.4f + 0.12f * row}, {0, 0}, {300, 64}}, entries[i].click);
    place_for(b, dd::UiForm::Compact, {{0.5f, 0.5f}, {0, 74 * (row - 1)}, {300, 64}});
    place_for(b, dd::UiForm::Tall, {{0.5f, 0.0f}, {0, 210 + 80 * row}, {300, 64}});
  }
  pause->set_active(false);
  return pause;
}

}  // namespace scenes
