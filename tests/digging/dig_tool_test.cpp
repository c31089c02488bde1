#include "digging/dig_tool.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/log.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/prefs/preference_store.hpp"
#include "state/pref_keys.hpp"
#include "tests/digging/dig_scene.hpp"

namespace {

using dd::test::DigScene;
using dd::test::TestEngine;

float energy(TestEngine& te) {
  return Pref::get(dd::PreferenceStore::of(*te), Pref::Energy);
}

// The world point `depth` metres below the flat ground at the dig spot, where the blade hovers.
glm::vec3 below_blade(const DigScene& s, float depth) {
  return {s.dig_spot.x, s.ground_height - depth, s.dig_spot.y};
}

// With the default reach of 0.5 m the shovel only swings at ground right in front of the blade.
TEST(DigTool, ReachDecidesWhetherTheShovelSwings) {
  struct Case {
    float gap;
    bool reaches;
  };
  for (Case c : {Case{0.4f, true}, Case{0.6f, false}}) {
    SCOPED_TRACE(c.gap);
    TestEngine te;
    DigScene s;
    s.load(te);
    s.hover_blade(c.gap);
    EXPECT_EQ(s.tool->CheckDig(), c.reaches);
    s.shovel->ToggleDig();
    EXPECT_TRUE(s.dig_on->active_self());
    te->run_for(2.0);
    // One swing digs the ground out of reach, so exactly one dig is paid for.
    EXPECT_FLOAT_EQ(energy(te), c.reaches ? 95.0f : 100.0f);
    EXPECT_EQ(s.service->distance_at(below_blade(s, 0.2f)) > 0.0f, c.reaches);
    EXPECT_FALSE(s.anim->is_trigger_set("isDig"));
  }
}

TEST(DigTool, ImmediateEditsAreDoneOnReturnQueuedOnesInALaterFrame) {
  for (bool queued : {false, true}) {
    SCOPED_TRACE(queued);
    TestEngine te;
    DigScene s;
    s.load(te);
    s.hover_blade(0.3f);
    s.tool->editAsynchronously = queued;
    // Where the ground's collider is straight under the blade: what the player stands on and the
    // items' tests see. It changes only when a finished edit is swapped in on the main thread.
    auto collider_depth = [&] {
      glm::vec3 top = below_blade(s, -1.0f);
      auto hit = dd::PhysicsWorld::of(*te).raycast(top, {0, -1, 0}, 5.0f, dd::layer_bit(dd::layer::Terrain));
      return hit ? s.ground_height - hit->point.y : -1.0f;
    };
    ASSERT_NEAR(collider_depth(), 0.0f, 0.05f);
    s.tool->DigGround();
    if (queued) {
      EXPECT_NEAR(collider_depth(), 0.0f, 0.05f);
      // The edit itself runs on the terrain workers; wait for them, not for a number of frames a
      // loaded machine can outlast, then let the frame swap the result in.
      s.service->wait_for_workers();
      te->run_frame();
    }
    EXPECT_GT(s.service->distance_at(below_blade(s, 0.3f)), 0.0f);
    EXPECT_GT(collider_depth(), 0.3f);
    // The ball has the tool's size (0.5, as the shop sets it), not the field's own default of 4.
    EXPECT_LT(s.service->distance_at(below_blade(s, 0.7f)), 0.0f);
  }
}

TEST(DigTool, PersistKeyWinsOverDeleteKeyInTheSameFrame) {
  TestEngine te;
  DigScene s;
  s.load(te);
  s.hover_blade(0.3f);
  s.tool->editAsynchronously = false;
  s.tool->DigGround();
  auto& store = dd::PreferenceStore::of(*te);
  auto& input = dd::Input::of(*te);
  {
    dd::LogCapture log;
    input.press_key(dd::Key::P);
    input.press_key(dd::Key::K);
    te->run_frame();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Persisted all modified chunks"});
  }
  EXPECT_EQ(store.pending(), 0u);
  EXPECT_FALSE(store.blobs(dd::BlobTable::Chunks).empty());
  {
    dd::LogCapture log;
    input.press_key(dd::Key::K);
    te->run_frame();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Deleted all persisted data"});
  }
  EXPECT_TRUE(store.blobs(dd::BlobTable::Chunks).empty());
}

// The whole loop: dig mode swings again and again while ground is in reach, each swing pays the
// stored cost, and both the energy and the persisted hole are there in the next run.
TEST(DigTool, RepeatedSwingsDigDeeperAndLastIntoTheNextRun) {
  auto dir = std::make_shared<dd::test::TempDir>();
  float left = 0.0f;
  {
    TestEngine te(dir);
    Pref::set(dd::PreferenceStore::of(*te), Pref::UsageEng, 7.0f);
    DigScene s;
    s.load(te);
    s.tool->rayFar = 2.5f;
    s.hover_blade(0.4f);
    s.shovel->ToggleDig();
    te->run_for(3.0);
    s.shovel->ToggleDig();
    te->run_for(1.0);  // a swing already under way still digs once; none follows
    left = energy(te);
    const int swings = static_cast<int>((100.0f - left) / 7.0f + 0.5f);
    EXPECT_GE(swings, 3);
    EXPECT_FLOAT_EQ(left, 100.0f - 7.0f * static_cast<float>(swings));
    // Each dig takes a 0.5 m ball at the bottom of the last one.
    EXPECT_GT(s.service->distance_at(below_blade(s, 1.25f)), 0.0f);
    dd::Input::of(*te).press_key(dd::Key::P);
    te->run_frame();
  }
  TestEngine te(dir);
  DigScene s;
  s.load(te);
  EXPECT_FLOAT_EQ(energy(te), left);
  EXPECT_EQ(s.energy_txt->text, ShowelParticle::energy_text(left, 100.0f));
  EXPECT_GT(s.service->distance_at(below_blade(s, 1.25f)), 0.0f);
}

TEST(DigTool, WithoutAServiceItWarnsSwitchesOffAndStillAnswers) {
  TestEngine te;
  dd::LogCapture log;
  DigScene s;
  s.with_service = false;
  s.load(te);
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"DigTool: the dig tool needs a terrain-digging service "
                                                     "in the scene and will be disabled"});
  EXPECT_FALSE(s.tool->enabled());
  // Over the plain terrain the ray still finds ground; a swing then costs energy and digs nothing.
  s.hover_blade(0.4f, glm::vec2{-4.0f, 4.0f});
  EXPECT_TRUE(s.tool->CheckDig());
  s.shovel->ThrowMud();
  EXPECT_FLOAT_EQ(energy(te), 95.0f);
  dd::Input::of(*te).press_key(dd::Key::P);
  te->run_frame();
  EXPECT_FALSE(log.has_line("Persisted all modified chunks"));
}

}  // namespace
