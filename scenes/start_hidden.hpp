#pragma once
// StartHidden: a panel whose components must start with the scene (their start-up binds buttons and
// applies stored settings, some after a short wait) but which the player should not see: it stays
// active for `delay` seconds of game time after the scene starts, then `hide` runs (it puts the panel
// away without what the player's close does: no sound, no ad). Component of the game scene; main
// thread only.
#include <functional>

#include "platform/core/component.hpp"

class StartHidden : public dd::Component {
 public:
  float delay = 0.25f;
  std::function<void()> hide;

 protected:
  void on_start() override;

 private:
  void Hide();
};
