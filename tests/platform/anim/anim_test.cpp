/*
 * Steps animators and particle effects through frames of 1/60 s and checks what has happened after
 * a known number of them. The animator tests share a fixture whose trigger "isDig" leads from Idle
 * into one Swing, whose event raises a counter. Frame counts are chosen to land clearly before or
 * after an event, so a change to the swing's times means working them out again.
 */
#include <gtest/gtest.h>

#include "platform/anim/animator.hpp"
#include "platform/anim/particle_effect.hpp"
#include "platform/base/log.hpp"
#include "tests/support/test_engine.hpp"

namespace dd {
namespace {

// A shovel-like animator: 0.5 s swing with its event at 0.25 s, counting the event calls.
struct SwingFixture {
  test::TestEngine t;
  Animator* anim = nullptr;
  int mud = 0;
  SwingFixture() {
    Scene& s = t.load("anim", [](Scene&) {});
    anim = s.create("Shovel")->add_component<Animator>();
    add_swing(*anim, {.length = 0.5f, .event_time = 0.25f});
    anim->bind("ThrowMud", [this] { ++mud; });
  }
};

TEST(Animator, TriggerStartsOneSwingThatFiresItsEventOnce) {
  SwingFixture f;
  f.t->run_frame();
  EXPECT_EQ(f.anim->current_state(), "Idle");
  f.anim->set_trigger("isDig");
  f.t->run_frame();
  EXPECT_EQ(f.anim->current_state(), "Swing");
  EXPECT_FALSE(f.anim->is_trigger_set("isDig"));  // consumed by the transition
  f.t->run_frames(13);
  EXPECT_EQ(f.mud, 0);  // 14/60 s into the swing: the event at 0.25 s is still ahead
  EXPECT_NEAR(f.anim->normalized_time(), 14.0f / 60.0f / 0.5f, 1e-4f);
  // Two frames rather than one: 15/60 s is exactly the event's 0.25 s, where rounding could decide
  // either way, while 16/60 s is clearly past it.
  f.t->run_frames(2);
  EXPECT_EQ(f.mud, 1);
  f.t->run_frames(60);
  EXPECT_EQ(f.mud, 1);
  EXPECT_EQ(f.anim->current_state(), "Idle");
}

TEST(Animator, ResetBeforeTheSwingStartsCancelsIt) {
  SwingFixture f;
  f.anim->set_trigger("isDig");
  f.anim->reset_trigger("isDig");
  f.t->run_frames(60);
  EXPECT_EQ(f.mud, 0);
  EXPECT_EQ(f.anim->current_state(), "Idle");
}

TEST(Animator, ASwingAlreadyPlayingReachesItsEventAfterAReset) {
  SwingFixture f;
  f.anim->set_trigger("isDig");
  f.t->run_frames(3);
  f.anim->set_trigger("isDig");    // requested again during the swing...
  f.anim->reset_trigger("isDig");  // ...and cancelled: no second swing
  f.t->run_frames(120);
  EXPECT_EQ(f.mud, 1);
}

TEST(Animator, AHeldTriggerSwingsAtTheRateTheSwingLengthSets) {
  SwingFixture f;
  // 120 frames hold four swings of 0.5 s with events near 0.25, 0.75, 1.25 and 1.75 s. The fifth
  // would come near 2.25 s, so a few frames lost between swings do not change the count.
  for (int i = 0; i < 120; ++i) {  // two seconds, the trigger set before every frame
    f.anim->set_trigger("isDig");
    f.t->run_frame();
  }
  EXPECT_EQ(f.mud, 4);  // 0.5 s per swing
}

TEST(Animator, StopsInGameTimeAndWarnsOnceForAnUnboundEvent) {
  SwingFixture f;
  LogCapture log;
  f.anim->add_state("Wave", {"Wave", 0.2f, true, {{0.1f, "Wave"}}});
  f.anim->play("Wave");
  f.t->clock().set_time_scale(0);
  f.t->run_frames(30);
  EXPECT_FLOAT_EQ(f.anim->state_time(), 0);
  f.t->clock().set_time_scale(1);
  // One second is five times the state's 0.2 s length, yet the list of warnings must hold a single
  // entry.
  f.t->run_frames(60);
  EXPECT_EQ(log.warnings(), (std::vector<std::string>{"anim: event \"Wave\" of Shovel has no receiver"}));
}

TEST(Animator, ABindingOfADestroyedOwnerIsNotCalled) {
  SwingFixture f;
  int calls = 0;
  SceneObject* owner = f.t->active_scene()->create("Owner");
  auto* receiver = owner->add_component<Animator>();  // any component serves as the owner
  f.anim->bind("ThrowMud", *receiver, [&] { ++calls; });
  owner->destroy();
  // Destruction is deferred, so a frame has to pass before the swing for the owner to be gone. The
  // fixture's own receiver still fires: a second bind to an event adds to the first.
  f.t->run_frame();
  f.anim->set_trigger("isDig");
  f.t->run_frames(40);
  EXPECT_EQ(f.mud, 1);
  EXPECT_EQ(calls, 0);
}

TEST(ParticleEffect, BurstFliesUnderGravityAndEndsSeededAlike) {
  auto run = [](uint64_t seed) {
    test::TestEngine t(seed);
    Scene& s = t.load("fx", [](Scene&) {});
    SceneObject* o = s.create("Mud");
    o->transform().set_position({0, 5, 0});
    auto* fx = o->add_component<ParticleEffect>();
    fx->burst = 20;
    fx->lifetime = {0.5f, 1.0f};
    fx->play();
    EXPECT_TRUE(fx->is_playing());
    EXPECT_EQ(fx->particles().size(), 20u);
    t->run_frames(30);
    float y = fx->particles().empty() ? 0 : fx->particles()[0].position.y;
    for (auto& p : fx->particles()) EXPECT_LT(p.velocity.y, 4.0f);  // gravity slowed every one
    // 30 + 40 frames are about 1.17 s, past the longest lifetime of 1 s, so no particle can be
    // left.
    t->run_frames(40);
    EXPECT_FALSE(fx->is_playing());
    return y;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

}  // namespace
}  // namespace dd
