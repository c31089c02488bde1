/*
 * Runs a repeating cycle in which on_frame adds up frame time until the limit, then sets
 * waittoreset and opens the popup. Counting stays off until ClickContinue undoes the pause and
 * clears that flag.
 */
#include "ads/ad_timer.hpp"

#include "ads/ads_manager.hpp"
#include "coins/coin_manager.hpp"
#include "frontend/sound_manager.hpp"  // an upward call, named in scripts/check_includes
#include "platform/core/engine.hpp"

void AdTimer::on_create() {
  instance = this;
}

void AdTimer::on_destroy() {
  // A newer timer may have taken over `instance`; destroying an older one must not clear it.
  if (instance.get() == this) instance.reset();
}

void AdTimer::on_frame() {
  if (waittoreset) return;
  // Tested before adding, so the popup opens on the frame after the total reaches `timer`, and any
  // overshoot is dropped.
  if (timestart >= timer) {
    timestart = 0.0f;
    waittoreset = true;
    OpenPopup();
  } else {
    timestart += engine().clock().delta();
  }
}

void AdTimer::OpenPopup() {
  if (LevelPopup) LevelPopup->set_active(true);
  engine().clock().set_time_scale(0.0f);
  // With ads removed this shows nothing, yet the pause and popup still happen.
  if (AdsManager::Instance) AdsManager::Instance->Show_BannerAd_Medium(AdPosition::BottomLeft);
}

void AdTimer::ClickContinue() {
  engine().clock().set_time_scale(1.0f);
  if (SoundManager::Instance) SoundManager::Instance->PlaybtnSound();
  if (AdsManager::Instance) {
    AdsManager::Instance->Hide_BannerAd_Medium();
    // Also zeroes timestart through `instance`, even when no interstitial can be shown.
    AdsManager::Instance->ShowInterstitialAd();
  }
  if (LevelPopup) LevelPopup->set_active(false);
  waittoreset = false;
  // Paid whether or not an interstitial was shown.
  if (CoinManager::instance)
    CoinManager::instance->CoinAnimation(kContinueCoins, glm::vec2(0.0f, 0.0f), ProcessType::Add,
                                         AnimWay::Coins, true, true, 0, AnimType::CoinAnim,
                                         Animation_Set::Original);
}
