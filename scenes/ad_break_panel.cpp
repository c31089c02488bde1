// The ad break: a popup every few minutes of play that pays 10 coins to continue.
#include "ads/ad_timer.hpp"
#include "scenes/hud.hpp"
#include "scenes/ui_kit.hpp"
#include "scenes/ui_paths.hpp"

namespace scenes {

using namespace ui_path;

// Builds the popup hidden and hands it to the timer through LevelPopup; the CONTINUE button, or
// Enter, passes the click back to the timer's ClickContinue. `ad_timer` must not be null, because
// it is dereferenced here.
dd::SceneObject* build_ad_break_panel(dd::SceneObject* ui, AdTimer* ad_timer) {
  dd::SceneObject* ad_break = panel(ui, ui_name(kAdBreak), glm::vec4(0.0f, 0.0f, 0.0f, 0.7f), 0);
  dd::SceneObject* box = rect(ad_break, "Box", {{0.5f, 0.45f}, {0, 0}, {620, 300}});
  box->add_component<dd::Image>()->color = kPanelColour;
  label(box, "Heading", "TIME FOR A BREAK!", {{0.5f, 0.2f}, {0, 0}, {560, 60}}, 40.0f)->bold = true;
  label(box, "Text", "Continue and collect 10 coins.", {{0.5f, 0.48f}, {0, 0}, {560, 40}}, 26.0f);
  button(
      box, ui_name(kAdBreakContinue), "CONTINUE +10", {{0.5f, 0.78f}, {0, 0}, {280, 60}},
      [timer = dd::Ref<AdTimer>(ad_timer)] {
        // The button may outlive the timer, so the captured Ref is tested on every press.
        if (timer) timer->ClickContinue();
      },
      dd::Key::Enter);
  ad_break->set_active(false);
  ad_timer->LevelPopup = ad_break;
  return ad_break;
}

}  // namespace scenes
