// The game's pause panel.
#include "frontend/settings.hpp"
#include "scenes/hud.hpp"
#include "scenes/ui_kit.hpp"
#include "scenes/ui_paths.hpp"

namespace scenes {

using namespace ui_path;

dd::SceneObject* build_pause_panel(dd::SceneObject* ui, Settings* settings) {
  dd::Ref<Settings> set(settings);
  dd::SceneObject* pause = panel(ui, ui_name(kPausePanel), kPanelColour, 0);
  label(pause, "Heading", "PAUSED", {{0.5f, 0.2f}, {0, 0}, {600, 70}}, 56.0f)->bold = true;
  button(pause, ui_name(kPauseResume), "RESUME", {{0.5f, 0.4f}, {0, 0}, {300, 64}}, [set] {
    if (set) set->ClosePanel(false);
  });
  button(pause, ui_name(kPauseSettings), "SETTINGS", {{0.5f, 0.52f}, {0, 0}, {300, 64}}, [set] {
    if (set) set->OpenPanel(1);
  });
  button(pause, "Main Menu", "MAIN MENU", {{0.5f, 0.64f}, {0, 0}, {300, 64}}, [set] {
    if (set) set->MainMenuExit();
  });
  pause->set_active(false);
  return pause;
}

}  // namespace scenes
