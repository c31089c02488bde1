#include "client/ui/reward_toast.hpp"

#include "platform/adnet/local_ad_network.hpp"

namespace dd::client {
namespace {
constexpr double kRewardToast = 2.5;  // seconds the message stays
constexpr double kWatchedLeft = 0.3;  // an ad that vanished with this little left was watched through
}  // namespace

void RewardToast::track(const std::optional<AdOverlay>& ov, double now) {
  if (!ov && had_rewarded_ && !closed_by_player_ && last_left_ < kWatchedLeft) until_ = now + kRewardToast;
  had_rewarded_ = ov && ov->rewarded;
  last_left_ = ov ? ov->seconds_left : 0;
  if (!ov) closed_by_player_ = false;
}

}  // namespace dd::client
