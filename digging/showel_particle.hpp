#pragma once
// ShowelParticle: the player's shovel: dig mode, one dig per swing of its animator (it binds the swing's
// "ThrowMud" event when its scene starts), and the shovel energy with its display, storage, run-out
// hint and refills by coins or a rewarded ad; also opens the sell-and-shop panel. A component of the
// game scene; main thread only.
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/core/component.hpp"
#include "platform/core/random.hpp"
#include "platform/core/ref.hpp"
#include "platform/time/tween.hpp"

namespace dd {
class Animator;
class AudioSource;
class IndicatorMarker;
class Label;
class ParticleEffect;
class SceneObject;
class Slider;
}  // namespace dd
class DigTool;

class ShowelParticle : public dd::Component {
 public:
  // Scene settings.
  dd::Ref<dd::ParticleEffect> _mud;
  dd::Ref<dd::Animator> _anim;
  dd::Ref<DigTool> _Dig;
  dd::Ref<dd::SceneObject> SellShop;
  dd::Ref<dd::SceneObject> DigOn;
  dd::Ref<dd::Slider> Energy;
  dd::Ref<dd::Label> EnergyTxt;
  dd::Ref<dd::Label> EnergyInfo;
  dd::Ref<dd::IndicatorMarker> Indicate;
  dd::Ref<dd::AudioSource> source;
  std::vector<dd::AudioClip> clips;  // 0: dig, 1: refill
  // Other takes of the dig clip; each swing picks among clips[0] and these, at a varied pitch.
  std::vector<dd::AudioClip> digVariants;

  void ToggleDig();
  void ClicktoDig();
  void ThrowMud();
  void FillEnergy();
  void FillEnergyAd();
  void SellShopPanel(bool val);
  void SetEnergyParameters();

  bool dig_mode() const { return isDig; }
  float energy() const { return eng; }

  // The energy text for a value and a maximum: "97.5 / 100"; negative energy shows as 0.
  static std::string energy_text(float value, float max);

 protected:
  void on_start() override;
  void on_frame() override;

 private:
  float EnergyVar() const { return eng; }
  void EnergyVar(float v);  // the energy setter: every change of the energy goes through it
  bool isIndicate() const;
  void play_clip(size_t index);
  void play_dig();
  dd::Random sound_random_{0xD16D16};  // its own stream: the sound must not shift the game's draws
  // The refill target: the bar's maximum as the last SetEnergyParameters applied it.
  float bar_maximum() const;

  bool isDig = false;
  float eng = 100.0f;
  dd::Tween bar_tween_;
};
