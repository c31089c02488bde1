#pragma once
// CursorKeeper: in the game scene, frees the cursor and holds the player still while any of the
// screens that need the pointer is up (sell-and-shop panel, pause and settings panels, the ad-break
// popup, the fake loading overlays), and locks it again for play when the last one closes. It acts
// only when that changes, so the pause panels' own cursor handling stays in charge of their moments.
// Component of the game scene; main thread only.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace dd {
class SceneObject;
}

class CursorKeeper : public dd::Component {
 public:
  std::vector<dd::Ref<dd::SceneObject>> screens;  // scene setting
  dd::Ref<dd::Component> motor;                   // switched off while a screen is up

  bool any_screen_up() const;

 protected:
  void on_start() override;
  void on_frame() override;

 private:
  void apply(bool up);
  bool up_ = false;
};
