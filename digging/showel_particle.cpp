/*
 * Turns dig mode into swings, and swings into spent energy. While dig mode is on, on_frame calls
 * ClicktoDig, which sets or clears the animator's trigger; the swing's event then calls ThrowMud,
 * which digs and charges the energy. Spending and refilling both end in EnergyVar(float), which
 * stores the value and brings the bar, text, hint and marker into line with it. The preference
 * store carries the energy over to the next on_start.
 */
#include "digging/showel_particle.hpp"

#include <fmt/format.h>

#include "ads/ads_manager.hpp"
#include "coins/coin_manager.hpp"
#include "digging/dig_tool.hpp"
#include "frontend/sound_manager.hpp"
#include "platform/anim/animator.hpp"
#include "platform/anim/particle_effect.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/indicator/indicator_marker.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/ui_tweens.hpp"
#include "state/pref_keys.hpp"

namespace {
constexpr const char* kDigTrigger = "isDig";
constexpr float kBarTweenSeconds = 0.1f;
constexpr int kRefillPrice = 10;
constexpr size_t kDigClip = 0;
constexpr size_t kRefillClip = 1;
}  // namespace

std::string ShowelParticle::energy_text(float value, float max) {
  // Adding 0 turns a -0 into 0, so an exactly spent shovel never reads "-0".
  float shown = (value < 0.0f ? 0.0f : value) + 0.0f;
  return fmt::format("{} / {}", shown, max);
}

void ShowelParticle::on_start() {
  // The swing's event digs through this shovel.
  if (_anim) _anim->bind("ThrowMud", *this, [this] { ThrowMud(); });
  if (SoundManager::Instance) SoundManager::Instance->PlayMusic(true);
  // The stored energy is read before SetEnergyParameters, because that call writes eng back to the
  // store: in the other order the member's default of 100 would replace the saved value.
  eng = Pref::get(dd::PreferenceStore::of(engine()), Pref::Energy);
  SetEnergyParameters();
}

void ShowelParticle::on_frame() {
  if (isDig) ClicktoDig();
}

void ShowelParticle::EnergyVar(float v) {
  auto& prefs = dd::PreferenceStore::of(engine());
  eng = v;
  Pref::set(prefs, Pref::Energy, v);
  if (Energy) {
    // A newer value takes the bar over from a tween still running.
    bar_tween_.kill();
    bar_tween_ = dd::tween_value(*Energy, v, kBarTweenSeconds).ease(dd::Ease::Linear);
  }
  if (EnergyTxt) EnergyTxt->text = energy_text(v, Pref::get(prefs, Pref::MaxEnergy));
  if (v > 0.0f) {
    if (EnergyInfo) EnergyInfo->object().set_active(false);
    if (Indicate) Indicate->set_enabled(false);
    // FirstTime is set by a run-out, and the next positive value then sets EnergyTut. From there
    // on isIndicate() is true and the marker stays off, while the EnergyInfo label still returns
    // at each run-out.
    if (Pref::get(prefs, Pref::FirstTime) == 1) Pref::set(prefs, Pref::EnergyTut, 1);
  } else {
    if (EnergyInfo) EnergyInfo->object().set_active(true);
    Pref::set(prefs, Pref::FirstTime, 1);
    if (!isIndicate() && Indicate) Indicate->set_enabled(true);
  }
}

bool ShowelParticle::isIndicate() const {
  return Pref::get(dd::PreferenceStore::of(engine()), Pref::EnergyTut) == 1;
}

void ShowelParticle::SetEnergyParameters() {
  // The maximum goes in first, so the bar tween that EnergyVar starts runs on the new scale.
  if (Energy) Energy->set_max_value(Pref::get(dd::PreferenceStore::of(engine()), Pref::MaxEnergy));
  EnergyVar(eng);
}

void ShowelParticle::ToggleDig() {
  isDig = !isDig;
  if (DigOn) DigOn->set_active(isDig);
  // Drops a trigger still waiting, so that it cannot start a swing after the mode is off.
  if (!isDig && _anim) _anim->reset_trigger(kDigTrigger);
}

void ShowelParticle::ClicktoDig() {
  if (!_anim) return;
  if (_Dig && _Dig->CheckDig() && eng > 0.0f)
    _anim->set_trigger(kDigTrigger);
  else
    _anim->reset_trigger(kDigTrigger);
}

void ShowelParticle::play_clip(size_t index) {
  if (!SoundManager::Instance || index >= clips.size() || !source) return;
  SoundManager::Instance->PlaySoundEffect(clips[index], source, false);
}

void ShowelParticle::play_dig() {
  if (!SoundManager::Instance || !source || clips.empty()) return;
  // Take 0 is the main dig clip and the others are the variants: with two variants takes is 3, and
  // k = 2 plays digVariants[1]. The draw must stay below takes.
  const size_t takes = 1 + digVariants.size();
  const auto k = static_cast<size_t>(sound_random_.range(0, static_cast<int>(takes)));
  source->set_pitch(sound_random_.range(0.92f, 1.08f));
  SoundManager::Instance->PlaySoundEffect(k == 0 ? clips[kDigClip] : digVariants[k - 1], source, false);
  source->set_pitch(1.0f);  // the refill keeps its own pitch
}

float ShowelParticle::bar_maximum() const {
  return Energy ? Energy->max_value() : Pref::get(dd::PreferenceStore::of(engine()), Pref::MaxEnergy);
}

void ShowelParticle::ThrowMud() {
  // The energy can run out between the trigger and the swing's event, so ClicktoDig's test is not
  // enough and it is checked again here.
  if (eng <= 0.0f) {
    if (_anim) _anim->reset_trigger(kDigTrigger);
    return;
  }
  play_dig();
  if (_Dig) _Dig->DigGround();
  if (_mud) _mud->play();
  // The cost is not capped at what is left: energy 1 with a cost of 2.5 becomes -1.5, which
  // energy_text shows as 0 and the tests against zero treat as spent.
  EnergyVar(eng - Pref::get(dd::PreferenceStore::of(engine()), Pref::UsageEng));
}

void ShowelParticle::FillEnergy() {
  if (!CoinManager::instance || CoinManager::instance->Check_Coins() < kRefillPrice) return;
  play_clip(kRefillClip);
  CoinManager::instance->CoinAnimation(kRefillPrice, glm::vec2(0.0f), ProcessType::Subtract,
                                       AnimWay::Particles, true, true, 0, AnimType::TextAnim,
                                       Animation_Set::Original);
  // Sets the energy to the maximum instead of adding to it, so whatever was left does not carry
  // over.
  EnergyVar(bar_maximum());
}

void ShowelParticle::FillEnergyAd() {
  if (!AdsManager::Instance) return;
  // Bound to this shovel: a reward that arrives after a scene change refills nothing.
  AdsManager::Instance->Show_Ad_Reward(AdAction(this, [this] {
    play_clip(kRefillClip);
    EnergyVar(bar_maximum());
  }));
}

void ShowelParticle::SellShopPanel(bool val) {
  if (SoundManager::Instance) SoundManager::Instance->PlaybtnSound();
  if (auto* ads = AdsManager::Instance.get()) {
    if (val) {
      ads->Show_BannerAd_Medium(dd::AdPosition::BottomLeft);
      ads->Hide_BannerAd1();
    } else {
      ads->Hide_BannerAd_Medium();
      ads->Show_BannerAd1();
      ads->ShowInterstitialAd();
    }
  }
  if (SellShop) SellShop->set_active(val);
}
