/*
 * Keeps two stored numbers in step: the balance, which a saving call changes at once, and the
 * shown value, which follows while an animation plays. CoinAnimation writes the balance, picks a
 * counter from the Targets registry and starts one routine; text and shower routines step the
 * shown value by one per frame, while flying coins step it as they land. Saving animations end in
 * SettleWhenIdle, which closes the remaining gap once flying_ and counting_ show nothing else in
 * progress. RegistryDisabled raises a generation number that each routine captured at its start,
 * so old counts stop even after a new registry is enabled.
 */
#include "coins/coin_manager.hpp"

#include <charconv>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "coins/targets.hpp"
#include "platform/anim/particle_effect.hpp"
#include "platform/base/log.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/tween_helpers.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/ui_rect.hpp"
#include "platform/ui/ui_tweens.hpp"

dd::Ref<CoinManager> CoinManager::instance;

namespace {

// A wait shorter than any frame: the routine resumes on the next frame.
constexpr double kOneFrame = 0.00000001;
constexpr double kShowerLinger = 2.0;

// Adding 1 to 2147483647 gives -2147483648; None hands the value back untouched.
int ApplyProcess(int value, ProcessType process, int by) {
  // The stored values are plain 32-bit ints that nothing clamps; wrap like them instead of overflowing.
  auto v = static_cast<uint32_t>(value);
  auto d = static_cast<uint32_t>(by);
  switch (process) {
    case ProcessType::Add:
      return static_cast<int>(v + d);
    case ProcessType::Subtract:
      return static_cast<int>(v - d);
    case ProcessType::None:
      break;
  }
  return value;
}

// Counts a routine as running for as long as it lives, however it ends.
struct Running {
  // Shared ownership keeps the counter valid for a routine that is destroyed after the manager.
  std::shared_ptr<int> count;
  explicit Running(std::shared_ptr<int> c) : count(std::move(c)) { ++*count; }
  ~Running() { --*count; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
};

dd::Label* FirstLabel(dd::SceneObject* o) {
  return o ? o->get_component_in_children<dd::Label>(true) : nullptr;
}

}  // namespace

// ---- stored values ----

int CoinManager::Check_Coins() const {
  return dd::PreferenceStore::of(engine()).get_int("CoinCounter", 0);
}

int CoinManager::Coinval() const {
  return dd::PreferenceStore::of(engine()).get_int("Coins", 0);
}

bool CoinManager::SetFirstLabel(dd::SceneObject* o, const std::string& text) {
  dd::Label* label = FirstLabel(o);
  if (!label) return false;
  label->text = text;
  return true;
}

void CoinManager::Coin(dd::SceneObject* Target, bool isText, bool is_save, ProcessType process,
                       int incerement, bool isReset) {
  auto& prefs = dd::PreferenceStore::of(engine());
  // A reset stores the number as given and ignores isText, is_save and isDisable, so ChangeCamera
  // can resynchronise whatever state the registry is in.
  if (isReset) {
    prefs.set_int("Coins", incerement);
  } else {
    if (is_save) prefs.set_int("Coins", ApplyProcess(Coinval(), process, incerement));
    // While the registry is disabled the stored value may still move; only the label is left
    // alone.
    if (isDisable || !isText) return;
  }
  SetFirstLabel(Target, std::to_string(Coinval()));
}

void CoinManager::ChangeCamera(dd::SceneObject* target) {
  Coin(target, true, false, ProcessType::None, Check_Coins(), true);
}

dd::SceneObject* CoinManager::GetTarget(int i, bool isText) const {
  if (isDisable || !Targets::instance) return nullptr;
  const auto& list = isText ? Targets::instance->Text_Targets : Targets::instance->Simple_Targets;
  if (i < 0 || static_cast<size_t>(i) >= list.size()) return nullptr;  // a bad index in the scene: no target
  return list[static_cast<size_t>(i)].get();
}

// ---- lifecycle ----

void CoinManager::on_create() {
  if (!instance) {
    instance = this;
  } else {
    // A later manager gives way to the first, which keeps its pool and running counts.
    object().destroy();
  }
  object().keep_across_loads();
}

void CoinManager::on_enable() {
  dd::SceneObject* home = object().child(0);
  if (!home) {
    dd::Log::warning("coins: CoinManager has no first child to hold its coins");
    return;
  }
  // Coins wait inactive under the first child until LaunchCoin activates them; Land puts them
  // back.
  for (int i = 0; i < kPoolSize; ++i) {
    dd::SceneObject* coin = dd::instantiate(CoinsTemplate, home);
    if (!coin) return;  // no coin template in this scene: no flying coins
    coin->transform().set_local_scale(glm::vec3(CoinSize));
    coin->transform().set_local_position(glm::vec3(0.0f));
    coin->set_active(false);
    coins_Queue.emplace_back(coin);
  }
}

void CoinManager::on_destroy() {
  // A duplicate being destroyed must not clear the reference to the manager that stays.
  if (instance.get() == this) instance.reset();
}

// ---- animations ----

void CoinManager::CoinAnimation(int amount, glm::vec2 CollectPosition, ProcessType process,
                                AnimWay AnimationWay, bool issave, bool withText, int currentTarget,
                                AnimType animType, Animation_Set isFake) {
  auto& prefs = dd::PreferenceStore::of(engine());
  int balance = Check_Coins();
  // The balance changes before any animation starts, so an affordability check made meanwhile sees
  // the final figure: 100 plus 200 stores 300 while the shown value is still 100 and has yet to
  // count up.
  if (issave && process != ProcessType::None)
    prefs.set_int("CoinCounter", ApplyProcess(balance, process, amount));

  dd::Ref<dd::SceneObject> target(GetTarget(currentTarget, withText));
  if (isFake == Animation_Set::Fake) {
    start_routine(FakeAnimateText(amount, target));
    return;
  }

  // The other counters jump straight to the new balance; the animated one is left for its routine
  // to move.
  if (!isDisable && Targets::instance) {
    const auto& counters = Targets::instance->Text_Targets;
    std::string shown = std::to_string(Check_Coins());
    for (size_t i = 0; i < counters.size(); ++i)
      if (static_cast<int>(i) != currentTarget) SetFirstLabel(counters[i].get(), shown);
  }

  if (animType == AnimType::TextAnim) {
    start_routine(AnimateText(amount, process, withText, issave, target));
  } else if (AnimationWay == AnimWay::Coins) {
    start_routine(Animate(amount, process, withText, issave, target));
  } else {
    start_routine(ParticleText(amount, process, withText, issave, target, CollectPosition));
  }
}

void CoinManager::FakeCall(int _amount, dd::SceneObject* Target) {
  start_routine(FakeAnimateText(_amount, dd::Ref<dd::SceneObject>(Target)));
}

void CoinManager::Step(const dd::Ref<dd::SceneObject>& target, bool withText, bool issave,
                       ProcessType process, int value) {
  Coin(target.get(), withText, issave, process, value, false);
}

void CoinManager::RegistryDisabled() {
  isDisable = true;
  ++registry_generation_;
}

dd::Routine CoinManager::AnimateText(int amount, ProcessType process, bool withText, bool issave,
                                     dd::Ref<dd::SceneObject> target) {
  Running running(counting_);
  const uint64_t generation = registry_generation_;
  for (int i = 0; i < amount && !Stopped(generation); ++i) {
    co_await dd::wait_seconds(kOneFrame);
    // The registry may be disabled during the wait, so the check is repeated before the counter is
    // touched.
    if (Stopped(generation)) break;
    Step(target, withText, issave, process, 1);
  }
  if (issave && !Stopped(generation)) SettleWhenIdle(target, withText, 1);
}

dd::Routine CoinManager::ParticleText(int amount, ProcessType process, bool withText, bool issave,
                                      dd::Ref<dd::SceneObject> target, glm::vec2 CollectPosition) {
  auto running = std::make_unique<Running>(counting_);  // the count, not the shower's linger
  const uint64_t generation = registry_generation_;
  // On this component's object: in the game that is the coins' canvas, so a shower with a rect plays
  // in the UI layer's space, where (0, 0) is the screen centre and y points up.
  dd::Ref<dd::SceneObject> shower(dd::instantiate(CoinParticle, &object()));
  if (shower) {
    shower->transform().set_position(glm::vec3(CollectPosition.x, CollectPosition.y, 0.0f));
    if (auto* rect = shower->get_component<dd::UiRect>())
      rect->offset = {CollectPosition.x, -CollectPosition.y};
    shower->transform().set_local_scale(glm::vec3(CoinSize));
    if (auto* effect = shower->get_component_in_children<dd::ParticleEffect>(true)) effect->play();
  }
  for (int i = 0; i < amount && !Stopped(generation); ++i) {
    co_await dd::wait_seconds(kOneFrame);
    if (Stopped(generation)) break;
    Step(target, withText, issave, process, 1);
  }
  if (issave && !Stopped(generation)) SettleWhenIdle(target, withText, 1);
  // Released before the linger; otherwise this finished count would hold back SettleWhenIdle for
  // other animations until the shower is gone.
  running.reset();
  co_await dd::wait_seconds(kShowerLinger);
  if (shower) shower->destroy();
}

dd::Routine CoinManager::Animate(int amount, ProcessType process, bool withText, bool issave,
                                 dd::Ref<dd::SceneObject> target) {
  Running running(counting_);
  const uint64_t generation = registry_generation_;
  co_await dd::wait_seconds(Animation_Delay);
  // Nothing waits inside the loop, so the coins leave in one frame and the idle number falls with
  // each launch. Amount 5 with 11 idle sends five coins worth 1. Amount 200 sends ten worth 200 /
  // 10 = 20 while idle runs from 11 down to 2, and the last coin stays in the pool. Amount 15
  // sends ten worth 1, and SettleWhenIdle makes up the missing 5.
  for (int i = 0; i < amount && !Stopped(generation); ++i) {
    size_t idle = coins_Queue.size();
    if (idle > static_cast<size_t>(amount)) {
      LaunchCoin(1, false, process, withText, issave, target);
    } else if (idle >= 2) {
      LaunchCoin(amount / 10, true, process, withText, issave, target);
    }
  }
  // With coins in the air this returns without effect and the last Land settles instead. It
  // matters when nothing could be launched: the shown value then jumps to the balance.
  if (issave && !Stopped(generation)) SettleWhenIdle(target, withText, 1);
}

void CoinManager::LaunchCoin(int worth, bool logLanding, ProcessType process, bool withText, bool issave,
                             const dd::Ref<dd::SceneObject>& target) {
  // A coin can only fly somewhere it can land: the counter's second child, or the counter itself.
  if (!target) return;
  dd::SceneObject* landing = target->child(1) ? target->child(1) : target.get();
  while (!coins_Queue.empty() && !coins_Queue.front())
    coins_Queue.pop_front();  // coins lost with their holder
  if (coins_Queue.empty()) return;
  dd::Ref<dd::SceneObject> coin = coins_Queue.front();
  coins_Queue.pop_front();
  ++flying_;
  coin->set_active(true);
  auto& rng = engine().random();
  const float aside = rng.range(-Spread, Spread);
  // Coins launched in the same frame get their own flight times, so the number moves in steps as
  // they land.
  const float t = rng.range(Min_AnimDuration, Max_AnimDuration);
  dd::Tween flight;
  auto* coin_rect = coin->get_component<dd::UiRect>();
  auto* landing_rect = landing->get_component<dd::UiRect>();
  if (coin_rect && landing_rect) {
    // A UI coin flies in its canvas, from its holder's point (aside by `Spread` coin widths).
    coin_rect->offset = {aside * coin_rect->size.x, 0.0f};
    flight = dd::tween_rect_to(*coin_rect, *landing_rect, t);
  } else {
    coin->transform().set_local_position(glm::vec3(aside, 0.0f, 0.0f));
    flight = dd::tween_position(*coin, landing->transform().position(), t);
  }
  // The tween may finish after this component is gone, so the captured flag is tested before
  // `this` is used.
  flight.ease(EaseType).on_complete(
      [this, alive = alive_flag(), coin, worth, logLanding, process, withText, issave, target] {
        if (*alive) Land(coin, worth, logLanding, process, withText, issave, target);
      });
}

void CoinManager::Land(dd::Ref<dd::SceneObject> coin, int worth, bool logLanding, ProcessType process,
                       bool withText, bool issave, dd::Ref<dd::SceneObject> target) {
  if (coin) {
    coin->set_active(false);
    coins_Queue.push_back(coin);
  }
  // Counted down before settling, so the last coin to land sees flying_ at 0.
  if (flying_ > 0) --flying_;
  Step(target, withText, issave, process, worth);
  // A landing is not a routine, hence 0. A coin in the air across a registry change adds its worth
  // to a value already resynchronised; the last landing takes that excess off again.
  if (issave && !isDisable) SettleWhenIdle(target, withText, 0);
  if (logLanding && target)
    dd::Log::line(fmt::format("{}   {}", target->name, FirstLabel(target.get()) ? "true" : "false"));
}

void CoinManager::SettleWhenIdle(const dd::Ref<dd::SceneObject>& target, bool withText, int own_routines) {
  // When two counts overlap, the first to end reads 2 against its own 1 and leaves; the second
  // reads 1 and settles.
  if (flying_ > 0 || *counting_ != own_routines || Coinval() == Check_Coins()) return;
  auto& prefs = dd::PreferenceStore::of(engine());
  prefs.set_int("Coins", Check_Coins());
  if (withText) SetFirstLabel(target.get(), std::to_string(Check_Coins()));
}

// Reads the label once and counts on from there: 12 with amount 3 shows 13, 14, 15. It holds no
// Running because it never touches the stored value that settling corrects.
dd::Routine CoinManager::FakeAnimateText(int amount, dd::Ref<dd::SceneObject> target) {
  if (!target) co_return;
  dd::Ref<dd::SceneObject> holder(target->child(1));
  dd::Ref<dd::Label> label(FirstLabel(holder.get()));
  if (!label) co_return;
  const uint64_t generation = registry_generation_;
  int number = 0;
  const std::string& text = label->text;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Text that is empty, out of int range or followed by other characters, as in 12x, starts the
  // count at 0.
  if (ec != std::errc() || end != text.data() + text.size()) number = 0;
  for (int i = 0; i < amount; ++i) {
    ++number;
    co_await dd::wait_seconds(kOneFrame);
    if (Stopped(generation) || !label) break;
    label->text = std::to_string(number);
  }
}
