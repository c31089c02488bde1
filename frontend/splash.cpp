/*
 * Loads the main menu when the fill tween completes, or at once without a bar.
 */
#include "frontend/splash.hpp"

#include "platform/core/engine.hpp"
#include "platform/ui/ui_tweens.hpp"

void Splash::on_start() {
  if (!fill) {
    engine().scenes().load("MainMenu");
    return;
  }
  dd::tween_fill_amount(*fill, 1.0f, 4.0f).ease(dd::Ease::Linear).on_complete([e = &engine()] {
    e->scenes().load("MainMenu");
  });
}
