#pragma once
// InterAd_Calling: the fake loading screen put before an interstitial. It covers the screen and
// pauses the game for 2 real seconds, asks the ad service to show the interstitial, and 0.1 s of game
// time later hands control back (runs Notify) or hands over to the fake overlay with the medium
// banner. Each opening keeps the Notify and IsFakeLoading it was opened with, so openings that
// overlap each run their own completion once; the game runs again when the last pause ends.
// Reached through AdsManager::Fake_load, so it must live as long as the ad service (keep it on an
// object that survives scene loads). Scene component; main thread only.
#include "ads/ad_action.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/scene_object.hpp"

class InterAd_Calling : public dd::Component {
 public:
  dd::Ref<dd::SceneObject> Loading;
  dd::Ref<dd::SceneObject> FakeLoading;
  AdAction Notify;
  bool IsFakeLoading = false;

  static constexpr double kPauseRealSeconds = 2.0;
  static constexpr double kHandBackGameSeconds = 0.1;

  void OpenFake_Loading();
  // Hands back as an opening with the current Notify and IsFakeLoading would.
  void ShowNextScreen();
  void Fake_Load();

 protected:
  void on_disable() override;

 private:
  struct Opening {
    AdAction notify;
    bool fake = false;
  };
  dd::Routine ShowInt(Opening opening);
  void HandBack(const Opening& opening);
  int paused_ = 0;   // openings waiting out their real-time pause
  int pending_ = 0;  // openings not handed back yet: the loading overlay stays while any is
};
