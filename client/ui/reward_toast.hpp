#pragma once
// RewardToast: the "Reward earned!" message after a rewarded ad that ran to its end. An ad that
// vanishes with almost no time left was watched through; one the player closed was not. Owned by
// UiLayer; main thread only.
#include <optional>

namespace dd {
struct AdOverlay;
}  // namespace dd

namespace dd::client {

class RewardToast {
 public:
  // The player closed the ad on screen (before it ran out).
  void player_closed() { closed_by_player_ = true; }
  // Once a frame, with the full-screen overlay of that frame (none: nothing is up).
  void track(const std::optional<AdOverlay>& overlay, double now);
  bool showing(double now) const { return now < until_; }

 private:
  bool had_rewarded_ = false;
  double last_left_ = 0;
  bool closed_by_player_ = false;
  double until_ = -1;
};

}  // namespace dd::client
