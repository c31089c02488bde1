#pragma once
// AdTimer: the timed ad break. Counts game time and every `timer` seconds pauses the game with a
// popup and the medium banner; the popup's continue button offers an interstitial and pays 10 coins.
// `instance` is the most recently created one. Scene component; main thread only.
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/scene_object.hpp"

class AdTimer : public dd::Component {
 public:
  static inline dd::Ref<AdTimer> instance;

  dd::Ref<dd::SceneObject> LevelPopup;
  float timer = 60.0f;
  float timestart = 0.0f;
  bool waittoreset = false;

  static constexpr int kContinueCoins = 10;

  void ResetTime() { timestart = 0.0f; }
  void OpenPopup();
  void ClickContinue();

 protected:
  void on_create() override;
  void on_frame() override;
  void on_destroy() override;
};
