#pragma once
// A headless scene with a CoinManager (kept across loads) and a Targets registry of three text
// counters and one simple counter, each built as the game builds them: a number label on the first
// child, the landing point of flying coins as the second child.
#include <string>
#include <vector>

#include "coins/coin_manager.hpp"
#include "coins/targets.hpp"
#include "platform/anim/particle_effect.hpp"
#include "platform/core/engine.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/label.hpp"
#include "tests/support/test_engine.hpp"

namespace dd::test {

inline SceneObject* MakeCounter(Scene& s, const std::string& name, const std::string& text = "0") {
  SceneObject* c = s.create(name);
  c->create_child("Number")->add_component<Label>()->text = text;
  c->create_child("Landing")->transform().set_position({100.0f, 50.0f, 0.0f});
  return c;
}

// Builds the wallet scene "Coins" into `s`: call from a scene builder.
inline void BuildCoinScene(Scene& s, int counters = 3) {
  if (!CoinManager::instance) {
    SceneObject* m = s.create("CoinManager");
    m->create_child("CoinHome");
    auto* cm = m->add_component<CoinManager>();
    cm->CoinsTemplate = Template("Coin", [](SceneObject&) {});
    cm->CoinParticle = Template("Shower", [](SceneObject& o) { o.add_component<ParticleEffect>(); });
    cm->Animation_Delay = 0.5f;
    cm->Min_AnimDuration = 0.2f;
    cm->Max_AnimDuration = 0.8f;
  }
  SceneObject* t = s.create("Targets");
  auto* reg = t->add_component<Targets>();
  for (int i = 0; i < counters; ++i)
    reg->Text_Targets.emplace_back(MakeCounter(s, "Counter" + std::to_string(i)));
  reg->Simple_Targets.emplace_back(MakeCounter(s, "Simple", "7"));
}

struct CoinScene {
  TestEngine t;
  explicit CoinScene(int counters = 3) {
    t.load("Coins", [counters](Scene& s) { BuildCoinScene(s, counters); });
  }
  CoinManager& coins() { return *CoinManager::instance; }
  PreferenceStore& prefs() { return PreferenceStore::of(*t); }
  std::string shown(int i) {
    return Targets::instance->Text_Targets[static_cast<size_t>(i)]
        ->get_component_in_children<Label>(true)
        ->text;
  }
  void earn(int amount, AnimType type = AnimType::TextAnim, AnimWay way = AnimWay::Particles,
            ProcessType process = ProcessType::Add) {
    coins().CoinAnimation(amount, {0.0f, 0.0f}, process, way, true, true, 0, type, Animation_Set::Original);
  }
};

}  // namespace dd::test
