#pragma once
// Targets: the coin counters of one scene. Enabling it hands the counters to CoinManager and shows the
// balance on them; disabling it (normally when its scene ends) stops every coin animation from
// touching them. One per scene with counters (Targets::instance, the last created); main thread only.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/scene_object.hpp"

class Targets : public dd::Component {
 public:
  static dd::Ref<Targets> instance;

  // ---- scene settings ----
  // Counters that show the balance; index 0 is the main counter. A counter's number is the first
  // label on it or below it; coins fly to its second child.
  std::vector<dd::Ref<dd::SceneObject>> Text_Targets;
  // Counters reset to "0" on every enabling and afterwards changed only by the fake count.
  std::vector<dd::Ref<dd::SceneObject>> Simple_Targets;
  int a = 0;  // the counter the preset animations play on

  // Index of the first active entry of Text_Targets, or 0 when none is.
  int GetByActive() const;

  // Preset animations for bindings.
  void PlayAnim();
  void PlayAnim2();
  void PlayAnim3();
  void PlayAnim4();
  void PlayAnim5();

  // Loads the scene at build index 1.
  void load();

 protected:
  void on_create() override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;
};
