/*
 * Connects one scene's counters to the CoinManager that outlives the scene. Enabling lifts the
 * disabled state and writes the stored balance on the text counters; disabling ends the running
 * counts, so the pair brackets the time in which animations may write labels. The PlayAnim presets
 * go through Play with the index `a`.
 */
#include "coins/targets.hpp"

#include "coins/coin_manager.hpp"
#include "platform/core/engine.hpp"

dd::Ref<Targets> Targets::instance;

namespace {

struct Preset {
  int amount;
  ProcessType process;
  AnimWay way;
  bool issave;
  bool withText;
  AnimType type;
  Animation_Set fake;
};

void Play(int a, const Preset& p) {
  if (!CoinManager::instance) return;
  CoinManager::instance->CoinAnimation(p.amount, {0.0f, 0.0f}, p.process, p.way, p.issave, p.withText, a,
                                       p.type, p.fake);
}

}  // namespace

int Targets::GetByActive() const {
  for (size_t i = 0; i < Text_Targets.size(); ++i)
    if (Text_Targets[i] && Text_Targets[i]->active_in_hierarchy()) return static_cast<int>(i);
  return 0;
}

void Targets::PlayAnim() {
  Play(a,
       {200, ProcessType::Add, AnimWay::Particles, true, true, AnimType::TextAnim, Animation_Set::Original});
}
void Targets::PlayAnim2() {
  // Counts on Simple_Targets, because withText is false; with issave false the balance stays as it
  // is.
  Play(a, {200, ProcessType::Add, AnimWay::Coins, false, false, AnimType::CoinAnim, Animation_Set::Fake});
}
void Targets::PlayAnim3() {
  Play(a, {200, ProcessType::Add, AnimWay::Coins, true, true, AnimType::CoinAnim, Animation_Set::Original});
}
void Targets::PlayAnim4() {
  Play(a, {200, ProcessType::Subtract, AnimWay::Particles, true, true, AnimType::TextAnim,
           Animation_Set::Original});
}
void Targets::PlayAnim5() {
  Play(a,
       {800, ProcessType::Add, AnimWay::Particles, true, true, AnimType::CoinAnim, Animation_Set::Original});
}

void Targets::load() {
  engine().scenes().load(1);
}

void Targets::on_create() {
  instance = this;
}

void Targets::on_enable() {
  CoinManager* coins = CoinManager::instance.get();
  if (!coins) return;
  // Counts started under an earlier registry stay stopped, because the generation number is not
  // turned back.
  coins->isDisable = false;
  for (auto& counter : Text_Targets) coins->ChangeCamera(counter.get());
  for (auto& counter : Simple_Targets) CoinManager::SetFirstLabel(counter.get(), "0");
}

void Targets::on_disable() {
  if (CoinManager::instance) CoinManager::instance->RegistryDisabled();
}

void Targets::on_destroy() {
  // The next scene's registry may already have taken over the reference.
  if (instance.get() == this) instance.reset();
}
