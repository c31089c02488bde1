/*
 * Checks that a coin balance and the counters showing it end up in step, using a headless engine.
 * An earn or spend changes the stored CoinCounter at once, while Coins and the target counter's
 * label catch up later, by one per frame or as pooled coins land. The manager and the Targets
 * registry are reached through static instances, so tests and table cases build their own scene
 * instead of sharing one. Labels are read only after simulated frames or seconds have run, and the
 * waiting times follow the fixture's 0.5 s delay and 0.2 to 0.8 s flights.
 */
#include "coins/coin_manager.hpp"

#include <gtest/gtest.h>

#include <string>

#include "coins/targets.hpp"
#include "platform/base/log.hpp"
#include "platform/gfx/screen.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_rect.hpp"
#include "tests/coins/coin_fixture.hpp"

namespace dd {
namespace {

using test::CoinScene;
using test::TestEngine;

// Relies on CoinHome being the manager's first child, since the pooled coins live there. A coin in
// the air is active, and one waiting in the pool or already landed is not.
int ActiveCoins(CoinManager& cm) {
  int n = 0;
  for (auto& c : cm.object().child(0)->children())
    if (c->active_self()) ++n;
  return n;
}

TEST(CoinManager, FreshInstallShowsZeroAndKeepsAcrossLoads) {
  CoinScene s;
  EXPECT_EQ(s.coins().Check_Coins(), 0);
  EXPECT_EQ(s.shown(0), "0");
  EXPECT_EQ(s.coins().object().scene().name(), s.t->persistent_scene().name());
  // With no flight under way the whole pool is in the queue; later tests use 11 as the sign that
  // the coins came back.
  EXPECT_EQ(s.coins().coins_Queue.size(), 11u);

  // A scene that brings its own wallet again: the copy removes itself and the first stays in charge.
  CoinManager* first = &s.coins();
  // Written straight to the store, past the manager, so the 12 expected below can only come from
  // the new scene's counters reading the balance on load. They are built with the text "0".
  s.prefs().set_int("CoinCounter", 12);
  s.t.load("Again", [](Scene& sc) {
    SceneObject* m = sc.create("CoinManager");
    m->create_child("CoinHome");
    m->add_component<CoinManager>();
    // Adds only counters here: the fixture skips its own manager when an instance exists, which is
    // why the duplicate is built by hand above.
    test::BuildCoinScene(sc);
  });
  s.t->run_frame();
  EXPECT_EQ(CoinManager::instance.get(), first);
  EXPECT_EQ(s.t->find_components<CoinManager>().size(), 1u);
  EXPECT_EQ(s.shown(0), "12");
}

TEST(CoinManager, BalanceChangesAtOnceCounterZeroCountsOnePerFrameOthersJump) {
  CoinScene s;
  s.earn(50);
  EXPECT_EQ(s.prefs().get_int("CoinCounter"), 50);
  EXPECT_EQ(s.shown(0), "0");
  EXPECT_EQ(s.shown(1), "50");
  EXPECT_EQ(s.shown(2), "50");
  // Only counter 0, the target, is animated. Checking after every frame catches a skipped or
  // doubled step that a look at the final 50 would miss.
  for (int f = 1; f <= 50; ++f) {
    s.t->run_frame();
    ASSERT_EQ(s.shown(0), std::to_string(f)) << "frame " << f;
  }
  // Extra frames after the count is complete show that it stops at 50 instead of running past it.
  s.t->run_frames(10);
  EXPECT_EQ(s.shown(0), "50");
  EXPECT_EQ(s.prefs().get_int("Coins"), 50);
}

TEST(CoinManager, SpendingTheWholeBalanceCountsDown) {
  CoinScene s;
  s.earn(30);
  s.t->run_frames(30);
  s.earn(30, AnimType::TextAnim, AnimWay::Particles, ProcessType::Subtract);
  EXPECT_EQ(s.coins().Check_Coins(), 0);
  // The first frame after the spend already takes one off, 30 to 29, so 29 more frames reach
  // exactly 0.
  s.t->run_frame();
  EXPECT_EQ(s.shown(0), "29");
  s.t->run_frames(29);
  EXPECT_EQ(s.shown(0), "0");
  EXPECT_EQ(s.prefs().get_int("Coins"), 0);
}

TEST(CoinManager, ParticleShowerCountsAndIsRemovedTwoSecondsAfter) {
  CoinScene s;
  s.earn(10, AnimType::CoinAnim, AnimWay::Particles);
  // Made on the manager's object: in the game, the coins' canvas, so it plays in the UI.
  auto shower = [&s]() -> SceneObject* {
    // Searched afresh on each call, because a kept pointer would dangle once the shower is gone. A
    // shower already marked for destruction counts as removed.
    for (auto& c : s.coins().object().children())
      if (c->name == "Shower" && !c->is_destroying()) return c.get();
    return nullptr;
  };
  ASSERT_NE(shower(), nullptr);
  EXPECT_TRUE(shower()->get_component<ParticleEffect>()->is_playing());
  s.t->run_frames(10);
  EXPECT_EQ(s.shown(0), "10");
  // The two waits bracket the removal: the shower is still there 1.9 s after the ten counting
  // frames and gone at 2.1 s.
  s.t->run_for(1.9);
  EXPECT_NE(shower(), nullptr);
  s.t->run_for(0.2);
  EXPECT_EQ(shower(), nullptr);
}

struct FlyCase {
  int amount;
  int coins;
  int worth;
  int reports;  // landings of coins worth a tenth, which log the counter
};

// The row for 15 is the uneven one: ten coins worth 1 carry only 10, so the counter reaches 15
// only if the last landing settles the other 5. The row for 100 has ten coins worth 10, which
// carry the whole amount.
TEST(CoinManager, FlyingCoinWorthsFromAPoolOfEleven) {
  for (FlyCase c :
       {FlyCase{5, 5, 1, 0}, FlyCase{10, 10, 1, 9}, FlyCase{15, 10, 1, 10}, FlyCase{100, 10, 10, 10}}) {
    SCOPED_TRACE(c.amount);
    CoinScene s;
    LogCapture log;
    s.earn(c.amount, AnimType::CoinAnim, AnimWay::Coins);
    EXPECT_EQ(s.coins().Check_Coins(), c.amount);
    // 0.45 s is just short of the 0.5 s delay and the next check, at 0.55 s, just past it. No coin
    // can have landed by then, as the shortest flight ends at 0.7 s, so all of them are counted in
    // the air.
    s.t->run_for(0.45);
    EXPECT_EQ(ActiveCoins(s.coins()), 0) << "coins wait for the delay";
    s.t->run_for(0.1);
    EXPECT_EQ(ActiveCoins(s.coins()), c.coins);
    // Coins in the air and coins in the queue add up to 11: for an amount of 5, six stay behind.
    EXPECT_EQ(s.coins().coins_Queue.size(), 11u - static_cast<size_t>(c.coins));
    // Reaches 1.55 s in total, beyond the latest landing at 0.5 + 0.8 = 1.3 s.
    s.t->run_for(1.0);
    EXPECT_EQ(ActiveCoins(s.coins()), 0);
    EXPECT_EQ(s.coins().coins_Queue.size(), 11u);
    // The coins carried coins * worth; the last one to land settles the counter on the balance.
    EXPECT_EQ(s.shown(0), std::to_string(c.amount));
    EXPECT_EQ(s.prefs().get_int("Coins", -1), c.amount);
    int reports = 0;
    for (auto& l : log.lines())
      if (l == "Counter0   true") ++reports;
    EXPECT_EQ(reports, c.reports);
  }
}

// The balance is 15 + 15 + 7 = 37 while three animations write to the same counter. The second
// flight leaves at about 1.1 s, when coins of the first may still be in the air until 1.3 s.
TEST(CoinManager, OverlappingFlightsAndCountsEndOnTheBalance) {
  CoinScene s;
  s.earn(15, AnimType::CoinAnim, AnimWay::Coins);
  s.t->run_for(0.6);  // the first coins are up
  s.earn(15, AnimType::CoinAnim, AnimWay::Coins);
  s.earn(7);  // a count alongside
  // At 0.9 s the second flight is still in its delay, so the full balance must not show yet.
  s.t->run_for(0.3);
  EXPECT_NE(s.shown(0), "37");
  s.t->run_for(2.0);
  EXPECT_EQ(s.shown(0), "37");
  EXPECT_EQ(s.prefs().get_int("Coins", -1), 37);
}

// As the game lays them out: UI coins on a canvas of their own, the counter's landing on the HUD's.
TEST(CoinManager, UiCoinsFlyFromTheScreenCentreToTheCounter) {
  TestEngine t;
  UiRect* landing = nullptr;
  t.load("Coins", [&landing](Scene& s) {
    SceneObject* m = s.create("CoinManager");
    m->add_component<Canvas>()->sort_order = 50;
    m->add_component<UiRect>()->stretch();
    m->create_child("CoinHome");
    auto* cm = m->add_component<CoinManager>();
    cm->CoinsTemplate = Template("Coin", [](SceneObject& c) {
      c.add_component<UiRect>()->place({0.5f, 0.5f}, {0, 0}, {28, 28});
    });
    cm->Animation_Delay = 0.5f;
    SceneObject* hud = s.create("Hud");
    hud->add_component<Canvas>();
    hud->add_component<UiRect>()->stretch();
    SceneObject* counter = hud->create_child("Counter0");
    counter->add_component<UiRect>()->place({1.0f, 0.0f}, {-130, 40}, {220, 54});
    counter->create_child("Number")->add_component<Label>()->text = "0";
    // Created after Number on purpose: coins fly to the counter's second child, so swapping the
    // two would move the goal.
    landing = counter->create_child("Landing")->add_component<UiRect>();
    landing->place({0.0f, 0.5f}, {28, 0}, {40, 40});
    s.create("Targets")->add_component<Targets>()->Text_Targets.emplace_back(counter);
  });
  const glm::vec2 centre = Screen::of(*t).size() * 0.5f;
  const glm::vec2 goal = landing->screen_rect().centre();
  CoinManager::instance->CoinAnimation(5, {0.0f, 0.0f}, ProcessType::Add, AnimWay::Coins, true, true, 0,
                                       AnimType::CoinAnim, Animation_Set::Original);
  std::vector<UiRect*> flying;
  auto centres = [&flying] {
    std::vector<glm::vec2> out;
    for (UiRect* r : flying) out.push_back(r->screen_rect().centre());
    return out;
  };
  t->run_for(0.5);
  // Steps single frames past the delay so that the coins are caught in the first frame they are
  // active, while still close to their start. The rects stay usable after landing because coins
  // are deactivated, not destroyed.
  while (flying.empty()) {
    t->run_frame();
    for (auto& c : CoinManager::instance->object().child(0)->children())
      if (c->active_self()) flying.push_back(c->get_component<UiRect>());
  }
  ASSERT_EQ(flying.size(), 5u);
  const float way = glm::distance(centre, goal);
  for (glm::vec2 p : centres())
    EXPECT_LT(glm::distance(p, centre), 0.15f * way) << "they set off at the centre";
  t->run_for(0.25);
  int between = 0;
  // Adds up booleans. Being under way means more than 15% of the distance from the centre and over
  // 5 units from the goal; one such coin is enough, as flights may differ in length.
  for (glm::vec2 p : centres())
    between += glm::distance(p, centre) > 0.15f * way && glm::distance(p, goal) > 5.0f;
  EXPECT_GT(between, 0) << "coins on their way";
  t->run_for(1.0);
  for (glm::vec2 p : centres()) EXPECT_LT(glm::distance(p, goal), 1.0f) << "landed on the counter";
  EXPECT_EQ(ActiveCoins(*CoinManager::instance), 0);
}

TEST(CoinManager, CoinsLandOnTheCountersSecondChild) {
  CoinScene s;
  s.earn(5, AnimType::CoinAnim, AnimWay::Coins);
  s.t->run_for(2.0);
  glm::vec3 landing = Targets::instance->Text_Targets[0]->child(1)->transform().position();
  int landed = 0;
  // Landed coins are inactive but keep their last position, so they can still be compared with the
  // landing point. The six unused pool coins must not be there.
  for (auto& c : s.coins().object().child(0)->children())
    if (glm::length(c->transform().position() - landing) < 1e-3f) ++landed;
  EXPECT_EQ(landed, 5);
  EXPECT_EQ(s.shown(0), "5");
}

// The second argument of Coin decides whether the label is written, the third whether Coins is
// saved. The stored value goes 12, 12, 7, 7, 8 through the steps.
TEST(CoinManager, CoinStepsAndReset) {
  CoinScene s;
  SceneObject* c0 = Targets::instance->Text_Targets[0].get();
  s.prefs().set_int("Coins", 12);
  s.coins().Coin(c0, true, false, ProcessType::Add, 5, false);
  EXPECT_EQ(s.shown(0), "12") << "without saving the label shows the unchanged value";
  s.coins().Coin(c0, false, true, ProcessType::Subtract, 5, false);
  EXPECT_EQ(s.prefs().get_int("Coins"), 7);
  EXPECT_EQ(s.shown(0), "12") << "without text the label stays";
  s.coins().Coin(c0, true, true, ProcessType::None, 5, false);
  EXPECT_EQ(s.shown(0), "7");
  SceneObject* bare = s.t->active_scene()->create("NoLabel");
  s.coins().Coin(bare, true, true, ProcessType::Add, 1, false);
  EXPECT_EQ(s.prefs().get_int("Coins"), 8) << "a counter without a label still counts";
}

TEST(CoinManager, DisabledRegistryStopsLabelsButNotTheBalance) {
  CoinScene s;
  s.earn(40);
  s.t->run_frames(10);
  EXPECT_EQ(s.shown(0), "10");
  Targets::instance->set_enabled(false);
  EXPECT_TRUE(s.coins().isDisable);
  s.t->run_frames(40);
  EXPECT_EQ(s.shown(0), "10") << "the count stops";

  // While disabled: the balance changes, nothing is shown, no coin flies.
  s.earn(5, AnimType::CoinAnim, AnimWay::Coins);
  // Fake with both flags off must leave the balance alone, so it ends at 40 + 5 = 45 and not 65.
  s.coins().CoinAnimation(20, {0, 0}, ProcessType::Add, AnimWay::Coins, false, false, 0, AnimType::CoinAnim,
                          Animation_Set::Fake);
  EXPECT_EQ(s.coins().Check_Coins(), 45);
  EXPECT_EQ(s.shown(1), "40");
  s.t->run_for(2.0);
  EXPECT_EQ(ActiveCoins(s.coins()), 0);
  EXPECT_EQ(s.coins().coins_Queue.size(), 11u);
  EXPECT_EQ(s.shown(0), "10");

  // A reset writes the label even now.
  s.coins().ChangeCamera(Targets::instance->Text_Targets[2].get());
  EXPECT_EQ(s.shown(2), "45");

  // Enabling re-synchronises every counter and zeroes the simple ones.
  Targets::instance->Simple_Targets[0]->get_component_in_children<Label>(true)->text = "99";
  Targets::instance->set_enabled(true);
  EXPECT_FALSE(s.coins().isDisable);
  EXPECT_EQ(s.shown(0), "45");
  EXPECT_EQ(s.prefs().get_int("Coins"), 45);
  EXPECT_EQ(Targets::instance->Simple_Targets[0]->get_component_in_children<Label>(true)->text, "0");
}

TEST(CoinManager, LeavingTheSceneStopsTheCountAndTheNextSceneShowsTheBalance) {
  CoinScene s;
  s.earn(100);
  s.t->run_frames(20);
  s.t.load("Other", [](Scene& sc) { test::BuildCoinScene(sc, 1); });
  EXPECT_EQ(s.shown(0), "100");
  // The count was stopped at 20 of 100. 200 frames are more than the 80 it had left, so a count
  // that survived the load would show up as a wrong number.
  s.t->run_frames(200);
  EXPECT_EQ(s.prefs().get_int("Coins"), 100);
  EXPECT_EQ(s.shown(0), "100");
}

// Text that is not a number counts as 0, so the first case passes 1 and ends at 200, while "5"
// plus 3 ends at 8.
TEST(CoinManager, FakeCountOnlyChangesTheLabelAndStartsFromItsNumber) {
  struct Case {
    std::string start;
    int amount;
    std::string end;
  };
  for (const Case& c : {Case{"not a number", 200, "200"}, Case{"5", 3, "8"}}) {
    SCOPED_TRACE(c.start);
    CoinScene s;
    SceneObject* simple = Targets::instance->Simple_Targets[0].get();
    // FakeCall writes the label on the counter's second child, where the fixture puts none, so one
    // is added here.
    Label* number = simple->child(1)->add_component<Label>();
    number->text = c.start;
    s.coins().FakeCall(c.amount, simple);
    s.t->run_frame();
    if (c.start == "not a number") {
      EXPECT_EQ(number->text, "1");
    }
    // Runs a few frames more than the amount needs, to show that the count stops by itself.
    s.t->run_frames(c.amount + 5);
    EXPECT_EQ(number->text, c.end);
    EXPECT_EQ(s.coins().Check_Coins(), 0);
    EXPECT_EQ(s.prefs().get_int("Coins"), 0);
  }
}

// Index 5 does not exist in a scene with one counter. The balance must still grow by 10, although
// no flight has a counter to go to.
TEST(CoinManager, GetTargetWithABadIndexStartsNothing) {
  CoinScene s(1);
  s.coins().CoinAnimation(10, {0, 0}, ProcessType::Add, AnimWay::Coins, true, true, 5, AnimType::CoinAnim,
                          Animation_Set::Original);
  s.t->run_for(2.0);
  EXPECT_EQ(s.coins().Check_Coins(), 10);
  EXPECT_EQ(s.shown(0), "10") << "counter 0 is not the target here, so it jumps";
}

TEST(Targets, PresetsAndFirstActiveCounter) {
  CoinScene s;
  EXPECT_EQ(Targets::instance->GetByActive(), 0);
  Targets::instance->Text_Targets[0]->set_active(false);
  EXPECT_EQ(Targets::instance->GetByActive(), 1);
  // Made active again so that the presets below run with all counters showing. They build on each
  // other: 200 is added, then taken away, and the fake one starts from 0.
  Targets::instance->Text_Targets[0]->set_active(true);
  Targets::instance->a = 1;
  Targets::instance->PlayAnim();
  EXPECT_EQ(s.coins().Check_Coins(), 200);
  Targets::instance->PlayAnim4();
  EXPECT_EQ(s.coins().Check_Coins(), 0);
  Targets::instance->PlayAnim2();  // fake: no balance change
  EXPECT_EQ(s.coins().Check_Coins(), 0);
}

}  // namespace
}  // namespace dd
