/*
 * Walks a capsule character over small triangle scenes, first by calling move directly, then
 * through the first person motor. Walk builds the ground and the controller, and its walk() pairs
 * one move with one engine frame. Player adds a view and a motor on top, so that input set on the
 * engine drives the same controller while frames run. Position, grounded state and collision flags
 * are then read back from the controller.
 */
#include "platform/physics/character_controller.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "platform/input/input.hpp"
#include "platform/physics/first_person_motor.hpp"
#include "tests/platform/physics/physics_fixture.hpp"

namespace dd::test {
namespace {

// A 12 x 12 m ground at y = 0 with the character 1 cm above its middle. Both pointers belong to
// objects in the scene, which lives as long as the fixture.
struct Walk : PhysicsScene {
  MeshCollider* ground = nullptr;
  CharacterController* cc = nullptr;
  explicit Walk(glm::vec3 start = {0, 0.01f, 0}) {
    Soup soup;
    soup.ground(0.0f, {-6, -6}, {6, 6}, 0.5f);
    ground = surface("Ground", soup, {0, 0, 0}, 0.5f);
    cc = object("Player", start, layer::Player)->add_component<CharacterController>();
  }
  // A solid block (closed mesh) on the ground.
  void block(glm::vec3 lo, glm::vec3 hi) {
    Soup soup;
    soup.box(lo, hi);
    surface("Block", soup, {0, 0, 0}, 0.5f);
  }
  glm::vec3 pos() const { return cc->transform().position(); }
  // Moves by `step` per frame (plus a little gravity) for `frames` frames.
  void walk(glm::vec3 step, int frames) {
    for (int i = 0; i < frames; ++i) {
      // The constant 0.05 m downwards presses the character onto the ground; a purely level move
      // would not look for the floor. It adds to whatever fall `step` already asks for.
      cc->move(step + glm::vec3(0, -0.05f, 0));
      engine().run_frame();
    }
  }
};

TEST(CharacterController, FallsAndLandsOnAMeshGround) {
  Walk s({0, 2, 0});
  EXPECT_FALSE(s.cc->is_grounded());
  // Asks for 40 * (0.1 + 0.05) = 6 m of fall where 2 m are free, so most of the frames push
  // against the ground.
  s.walk({0, -0.1f, 0}, 40);
  EXPECT_TRUE(s.cc->is_grounded());
  EXPECT_NEAR(s.pos().y, 0.0f, s.cc->skin * 2);
  EXPECT_NEAR(s.cc->ground_normal().y, 1.0f, 1e-3f);
  EXPECT_TRUE(s.cc->collision_flags() & kCollidedBelow);
}

TEST(CharacterController, SlidesAlongAWall) {
  Walk s;
  s.block({1, 0, -6}, {2, 3, 6});
  s.walk({0.05f, 0, 0.05f}, 40);  // 2 m into the wall at 45 degrees
  // The wall's face is at x = 1 and the position is the capsule's axis, so it halts one radius
  // before it.
  EXPECT_NEAR(s.pos().x, 1.0f - s.cc->radius, 0.03f) << "stopped by the wall";
  EXPECT_GT(s.pos().z, 1.8f) << "slid along it";
  EXPECT_TRUE(s.cc->collision_flags() & kCollidedSides);
  EXPECT_NEAR(s.pos().y, 0.0f, 0.05f);
}

TEST(CharacterController, StepsOntoLowLedgesOnly) {
  struct Case {
    float ledge;
    bool climbs;
  };
  for (Case c : {Case{0.2f, true}, Case{0.5f, false}}) {
    // A fresh scene for each ledge, so the blocks do not add up.
    Walk s;
    s.block({1, 0, -3}, {4, c.ledge, 3});
    // Asks for 60 * 0.05 = 3 m. Climbing, the character gets well past the ledge's edge at x = 1;
    // blocked, it stays a radius short of it.
    s.walk({0.05f, 0, 0}, 60);
    if (c.climbs) {
      EXPECT_GT(s.pos().x, 2.5f) << c.ledge;
      EXPECT_NEAR(s.pos().y, c.ledge, 0.05f) << c.ledge;
      EXPECT_TRUE(s.cc->is_grounded());
    } else {
      EXPECT_NEAR(s.pos().x, 1.0f - s.cc->radius, 0.03f) << c.ledge;
      EXPECT_NEAR(s.pos().y, 0.0f, 0.05f) << c.ledge;
    }
  }
}

TEST(CharacterController, FallsIntoAHoleDugUnderIt) {
  Walk s;
  // Settles first, so that the dig happens under a character already at rest.
  s.walk({0, 0, 0}, 5);
  ASSERT_TRUE(s.cc->is_grounded());
  Soup holed;
  holed.ground(0.0f, {-6, -6}, {6, 6}, 0.5f,
               [](glm::vec3 c) { return glm::length(glm::vec2(c.x, c.z)) > 1.5f; });
  // The controller is not told about the new grid; it has to find out by itself that the floor is
  // gone.
  s.ground->set_grid(holed.grid(0.5f));
  // 20 * 0.15 = 3 m of fall, twice the depth asked for below.
  s.walk({0, -0.1f, 0}, 20);
  EXPECT_FALSE(s.cc->is_grounded());
  EXPECT_LT(s.pos().y, -1.5f);
}

// Standing still repeats nothing that cannot have changed; whatever changes the ground under it or
// moves it still counts at once.
TEST(CharacterController, ARestingCharacterNoticesWhatChangesAroundIt) {
  // The expected heights include the 0.05 m of the one walk step: lifted by 1 m it hangs at 1 -
  // 0.05 = 0.95, and without ground it sinks to -0.05. With the ground raised 0.2 m it has to end
  // on top, not inside.
  struct Case {
    const char* what;
    std::function<void(Walk&)> change;
    float y;  // where it stands (or hangs) after one more frame
    bool grounded;
  } cases[] = {
      {"nothing", [](Walk&) {}, 0.0f, true},
      {"it was lifted 1 m",
       [](Walk& s) {
         s.cc->transform().translate({0, 1, 0});
       },
       0.95f, false},
      {"the ground rose 0.2 m",
       [](Walk& s) {
         s.ground->transform().translate({0, 0.2f, 0});
       },
       0.2f, true},
      {"the ground was switched off", [](Walk& s) { s.ground->set_enabled(false); }, -0.05f, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Walk s;
    s.walk({0, 0, 0}, 10);
    ASSERT_TRUE(s.cc->is_grounded());
    c.change(s);
    s.walk({0, 0, 0}, 1);
    EXPECT_NEAR(s.pos().y, c.y, s.cc->skin * 2);
    EXPECT_EQ(s.cc->is_grounded(), c.grounded);
    EXPECT_EQ((s.cc->collision_flags() & kCollidedBelow) != 0, c.grounded);
  }
}

TEST(CharacterController, BlocksRaysOnItsLayerAndPushesNothingWhenDisabled) {
  Walk s({0, 0.01f, 0});
  // At a height of 1 m the ray runs along +z into the middle of the capsule, so it meets the side
  // at z = -radius.
  auto hit = s.world().raycast({0, 1, -3}, {0, 0, 1}, 5.0f, layer_bit(layer::Player));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, s.cc);
  EXPECT_NEAR(hit->point.z, -s.cc->radius, 5e-3f);
  s.cc->set_enabled(false);
  // A disabled controller reports no contact and leaves the position alone, even with nothing in
  // the way.
  EXPECT_EQ(s.cc->move({1, 0, 0}), kCollidedNone);
  EXPECT_FLOAT_EQ(s.pos().x, 0.0f);
}

// The Walk part is built first, so `cc` is there when this constructor adds the view and the motor
// to the same object.
struct Player : Walk {
  FirstPersonMotor* motor = nullptr;
  SceneObject* view = nullptr;
  Player() {
    SceneObject* p = &cc->object();
    view = p->create_child("View");
    view->transform().set_local_position({0, 1.6f, 0});
    motor = p->add_component<FirstPersonMotor>();
    motor->view = view;
    // Without these frames the first checks would see a character still dropping its 1 cm.
    engine().run_frames(10);  // settles on the ground
  }
  Input& input() { return Input::of(engine()); }
};

TEST(FirstPersonMotor, WalksWhereItLooksThroughInput) {
  Player s;
  ASSERT_TRUE(s.cc->is_grounded());
  // Look input is in degrees here: x turns to the right, y tilts down. Yaw 90 and pitch 30 make
  // the forward direction (cos 30, -sin 30, 0) = (0.866, -0.5, 0).
  s.input().add_look({90, 30});
  s.engine().run_frame();
  EXPECT_NEAR(s.motor->yaw(), 90.0f, 1e-3f);
  EXPECT_NEAR(s.motor->pitch(), 30.0f, 1e-3f);
  EXPECT_NEAR(glm::dot(s.view->transform().forward(), glm::vec3(std::cos(glm::radians(30.0f)), -0.5f, 0)),
              1.0f, 1e-4f)
      << "the view looks east and down";

  // The y of the move axis means forwards, which after the turn is +x. That is why x grows by the
  // walking speed in one second while z stays at 0, and the downward tilt of the view must not
  // slow it.
  s.input().set_move_axis({0, 1});
  s.engine().run_for(1.0);
  EXPECT_NEAR(s.pos().x, s.motor->walk_speed, 0.2f);
  EXPECT_NEAR(s.pos().z, 0.0f, 1e-3f);
  EXPECT_NEAR(s.pos().y, 0.0f, 0.05f);

  s.input().add_look({0, 500});
  s.engine().run_frame();
  EXPECT_FLOAT_EQ(s.motor->pitch(), s.motor->max_pitch) << "clamped";
}

TEST(FirstPersonMotor, StandsStillWhenSwitchedOffOrPaused) {
  Player s;
  s.input().set_move_axis({1, 0});
  s.motor->set_enabled(false);
  s.engine().run_for(0.5);
  EXPECT_NEAR(s.pos().x, 0.0f, 1e-4f);
  s.motor->set_enabled(true);
  // The move axis is still held from above; with time scaled to 0 it must have no effect, and it
  // takes hold again as soon as time runs.
  s.engine().clock().set_time_scale(0.0f);
  s.engine().run_for(0.5);
  EXPECT_NEAR(s.pos().x, 0.0f, 1e-4f);
  s.engine().clock().set_time_scale(1.0f);
  s.engine().run_for(0.5);
  EXPECT_NEAR(s.pos().x, s.motor->walk_speed * 0.5f, 0.2f);
}

TEST(FirstPersonMotor, GravityCarriesThePlayerIntoAHole) {
  Player s;
  Soup holed;
  // Leaves out the quads with centres within 1 m of (3, 0): a hole from x = 2 to 4 and z = -1 to
  // 1.
  holed.ground(0.0f, {-6, -6}, {6, 6}, 0.5f,
               [](glm::vec3 c) { return std::abs(c.x - 3) > 1 || std::abs(c.z) > 1; });
  s.ground->set_grid(holed.grid(0.5f));
  s.input().set_move_axis({1, 0});  // strafe right (east) towards the hole at x = 3
  // In 0.75 s the player has to get over the hole without crossing it, so a change of walk_speed
  // or of the hole's place calls for another time here.
  s.engine().run_for(0.75);
  s.input().set_move_axis({0, 0});
  s.engine().run_for(1.0);
  EXPECT_LT(s.pos().y, -2.0f);
  EXPECT_LT(s.motor->vertical_speed(), -5.0f);
}

}  // namespace
}  // namespace dd::test
