#pragma once
// CoinManager: the player's coins. Owns the balance ("CoinCounter") and the shown value ("Coins"),
// refreshes the coin counters of the scene's Targets registry and plays the four coin animations
// (counting text, particle shower, flying coins from a pool of 11, fake count). One instance kept
// across scene loads (CoinManager::instance); every coin gain or spending goes through CoinAnimation.
// Main thread only.
#include <cstdint>
#include <deque>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/audio/audio_clip.hpp"
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/template.hpp"
#include "platform/time/tween.hpp"

// Direction of a balance change and of every animation step.
enum class ProcessType { Add = 0, Subtract = 1, None = 2 };
// Flying coins or a particle shower (read only with AnimType::CoinAnim).
enum class AnimWay { Coins = 0, Particles = 1 };
// A visual animation, or the counting number alone.
enum class AnimType { CoinAnim = 0, TextAnim = 1 };
// A real animation, or a count that only changes a label.
enum class Animation_Set { Original = 0, Fake = 1 };
// Kept as a scene setting; nothing reads it.
enum class AnimationType { Rounded = 0, Path = 1 };

class CoinManager : public dd::Component {
 public:
  static dd::Ref<CoinManager> instance;

  // ---- scene settings ----
  dd::Template CoinsTemplate;  // one flying coin
  dd::Template CoinParticle;   // the shower copied for a particle animation
  AnimationType TypeAnimation = AnimationType::Rounded;
  float Animation_Delay = 0.5f;   // 0..5 s before flying coins start
  float Min_AnimDuration = 0.4f;  // 0..0.9 s
  float Max_AnimDuration = 1.0f;  // 0..2 s
  float CoinSize = 1.0f;          // 0..20, scale of every coin and of the shower
  float Spread = 0.5f;            // 0..2, half-width of a coin's random start offset
  dd::Ease EaseType = dd::Ease::Linear;
  dd::AudioClip CoinSound;  // kept as a scene setting; the coins play no sound

  // ---- run-time state ----
  std::deque<dd::Ref<dd::SceneObject>> coins_Queue;  // idle coins, front is launched next
  bool isDisable = false;                            // true while the scene's counter registry is disabled

  // Called by Targets when a registry is disabled: every running count belongs to the counters of
  // that registry and ends, even when the next scene's registry is enabled before its next step.
  void RegistryDisabled();

  static constexpr int kPoolSize = 11;

  // The balance: what affordability checks read.
  int Check_Coins() const;

  // Moves the shown value (with is_save) and rewrites the first label on or below `Target`.
  void Coin(dd::SceneObject* Target, bool isText, bool is_save, ProcessType process, int incerement,
            bool isReset);
  // Re-synchronises the shown value with the balance and shows it on `target`.
  void ChangeCamera(dd::SceneObject* target);

  // The one entry for every coin gain or spending.
  void CoinAnimation(int amount, glm::vec2 CollectPosition, ProcessType process, AnimWay AnimationWay,
                     bool issave, bool withText, int currentTarget, AnimType animType, Animation_Set isFake);
  // Starts the fake count on `Target` directly.
  void FakeCall(int _amount, dd::SceneObject* Target);

  // The first label on `o` or below it gets `text`; false when there is none.
  static bool SetFirstLabel(dd::SceneObject* o, const std::string& text);

 protected:
  void on_create() override;
  void on_enable() override;
  void on_destroy() override;

 private:
  int Coinval() const;
  dd::SceneObject* GetTarget(int i, bool isText) const;
  void PlaySound() {}

  dd::Routine AnimateText(int amount, ProcessType process, bool withText, bool issave,
                          dd::Ref<dd::SceneObject> target);
  dd::Routine ParticleText(int amount, ProcessType process, bool withText, bool issave,
                           dd::Ref<dd::SceneObject> target, glm::vec2 CollectPosition);
  dd::Routine Animate(int amount, ProcessType process, bool withText, bool issave,
                      dd::Ref<dd::SceneObject> target);
  dd::Routine FakeAnimateText(int amount, dd::Ref<dd::SceneObject> target);
  void LaunchCoin(int worth, bool logLanding, ProcessType process, bool withText, bool issave,
                  const dd::Ref<dd::SceneObject>& target);
  void Land(dd::Ref<dd::SceneObject> coin, int worth, bool logLanding, ProcessType process, bool withText,
            bool issave, dd::Ref<dd::SceneObject> target);
  bool Stopped(uint64_t generation) const { return isDisable || generation != registry_generation_; }
  // Once the last coin has landed and no count runs, the shown value is the balance: a pool too small
  // for the amount, or flights that overlapped, leave no shortfall behind.
  // `own_routines`: the count routines the caller itself is (they do not keep it waiting).
  void SettleWhenIdle(const dd::Ref<dd::SceneObject>& target, bool withText, int own_routines);
  uint64_t registry_generation_ = 0;
  int flying_ = 0;                                            // coins in the air
  std::shared_ptr<int> counting_ = std::make_shared<int>(0);  // count routines running
  void Step(const dd::Ref<dd::SceneObject>& target, bool withText, bool issave, ProcessType process,
            int value);
};
