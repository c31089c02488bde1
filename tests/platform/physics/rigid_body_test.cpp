/*
 * Runs small physics scenes for a set time and checks where the bodies end up, so the results
 * depend on gravity, collider size and the number of fixed steps taken. Several tests start from a
 * Drop, a crate three units above a meshed ground, then change one thing and run again; the others
 * set up their own scene. Resting heights are the surface height plus half the collider and get a
 * tolerance, while exact comparisons are kept for bodies that no step may move.
 */
#include "platform/physics/rigid_body.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/collider.hpp"
#include "platform/physics/heightfield_collider.hpp"
#include "tests/platform/physics/physics_fixture.hpp"

namespace dd::test {
namespace {

// The crate is 0.5 on each side, so at rest its centre, which y() reports, sits at 0.25. From y =
// 3 it falls 2.75 units in sqrt(2 * 2.75 / 9.81), about 0.75 s, so the tests that wait for it to
// settle leave it ample time.
struct Drop : PhysicsScene {
  RigidBody* body = nullptr;
  explicit Drop(bool kinematic, int layer = layer::Item) {
    Soup soup;
    soup.ground(0.0f, {-5, -5}, {5, 5}, 0.5f);
    surface("Ground", soup, {0, 0, 0}, 0.5f);
    SceneObject* o = object("Crate", {0, 3, 0}, layer);
    o->add_component<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    body = o->add_component<RigidBody>();
    body->set_is_kinematic(kinematic);
  }
  float y() const { return body->transform().position().y; }
};

TEST(RigidBody, SwitchesBetweenKinematicAndSimulated) {
  Drop s(true);
  s.run(1.0);
  EXPECT_FLOAT_EQ(s.y(), 3.0f) << "kinematic bodies stay where their transform is";

  s.body->set_is_kinematic(false);
  s.run(3.0);
  EXPECT_NEAR(s.y(), 0.25f, 0.03f) << "fell and rests on the mesh ground";
  EXPECT_NEAR(glm::length(s.body->velocity()), 0.0f, 0.05f);

  // Kinematic again mid-air: it stays put, and follows its transform when moved.
  s.body->transform().set_position({1, 2, 1});
  s.body->set_is_kinematic(true);
  s.run(1.0);
  EXPECT_FLOAT_EQ(s.y(), 2.0f);
  // The ray comes down at x = 1, so it meets the crate before the ground only if the collider
  // followed the transform there.
  EXPECT_EQ(s.world().raycast({1, 5, 1}, {0, -1, 0}, 10.0f, kAllLayers)->collider, s.body->collider());

  // And simulated once more: it falls again from there.
  s.body->set_is_kinematic(false);
  s.run(2.0);
  EXPECT_NEAR(s.y(), 0.25f, 0.03f);
}

TEST(RigidBody, TimeScaleZeroStopsTheSimulation) {
  Drop s(false);
  s.engine().clock().set_time_scale(0.0f);
  // The baseline is read after the clock stops; the count after the restart is measured from it
  // too.
  int64_t steps = s.world().steps_taken();
  s.run(1.0);
  EXPECT_EQ(s.world().steps_taken(), steps);
  EXPECT_FLOAT_EQ(s.y(), 3.0f);
  s.engine().clock().set_time_scale(1.0f);
  s.engine().run_frames(30);  // half a second of game time at 60 frames a second: 25 fixed steps
  EXPECT_EQ(s.world().steps_taken() - steps, 25);
  // The expected fall is 0.5 * 9.81 * 0.5 squared, about 1.23, so y is near 1.77. The tolerance
  // leaves room for stepwise integration: updating velocity before position over 25 steps of 0.02
  // s gives about 1.28.
  EXPECT_NEAR(s.y(), 3.0f - 0.5f * 9.81f * 0.25f, 0.1f) << "fell freely for half a second";
}

TEST(RigidBody, LayerMatrixLetsBodiesPassThrough) {
  Drop s(false);
  // The pair is set as Terrain, Item and asked for as Item, Terrain, so a matrix that kept just
  // one direction would fail here.
  s.world().set_layer_collision(layer::Terrain, layer::Item, false);
  EXPECT_FALSE(s.world().layers_collide(layer::Item, layer::Terrain)) << "both ways";
  s.run(1.5);
  EXPECT_LT(s.y(), -1.0f);
}

TEST(RigidBody, DiggingAwayTheGroundWakesTheBodyOnIt) {
  Drop s(false);
  s.run(4.0);
  ASSERT_NEAR(s.y(), 0.25f, 0.03f);
  // The crate has come to rest (perhaps asleep); a hole opens under it.
  Soup holed;
  // Cells for which the predicate is true are kept, which leaves a hole of radius 1.5 around a
  // crate only 0.25 in half width. Nothing touches the body itself, so swapping the grid has to be
  // enough to set it moving.
  holed.ground(0.0f, {-5, -5}, {5, 5}, 0.5f,
               [](glm::vec3 c) { return glm::length(glm::vec2(c.x, c.z)) > 1.5f; });
  s.scene->find("Ground")->get_component<MeshCollider>()->set_grid(holed.grid(0.5f));
  s.run(1.5);
  EXPECT_LT(s.y(), -2.0f);
}

// The pit's floor lies below everything the ground held before: its new bounds must reach the
// broadphase, or the crate would fall through the floor it sees.
TEST(RigidBody, LandsOnTheFloorOfAPitDugBelowTheOldGround) {
  Drop s(false);
  s.run(4.0);
  ASSERT_NEAR(s.y(), 0.25f, 0.03f);
  Soup pit;
  pit.ground(0.0f, {-5, -5}, {5, 5}, 0.5f,
             [](glm::vec3 c) { return std::max(std::abs(c.x), std::abs(c.z)) > 2.0f; });
  // The floor fills the square of two units either way that the first call left out; the crate's
  // half height above -3 gives -2.75.
  pit.ground(-3.0f, {-2, -2}, {2, 2}, 0.5f);
  s.scene->find("Ground")->get_component<MeshCollider>()->set_grid(pit.grid(0.5f));
  s.run(3.0);
  EXPECT_NEAR(s.y(), -2.75f, 0.03f);
}

TEST(RigidBody, LandsOnAHeightfield) {
  PhysicsScene s;
  auto* hf = s.object("Land", {-10, 0, -10}, layer::Terrain)->add_component<HeightfieldCollider>();
  // The 121 values are 11 by 11 samples. Each 0.5 is scaled by the height of 2, giving a surface
  // at y = 1, and the ball's radius brings its centre to 1.25. With the corner at -10 and an
  // extent of 20, the ball drops on the middle.
  hf->set_heights(11, 11, std::vector<float>(121, 0.5f), {20, 2, 20});
  SceneObject* o = s.object("Ball", {0, 4, 0}, layer::Item);
  o->add_component<SphereCollider>()->radius = 0.25f;
  auto* rb = o->add_component<RigidBody>();
  s.run(3.0);
  EXPECT_NEAR(rb->transform().position().y, 1.25f, 0.03f);
}

TEST(RigidBody, VelocityImpulseAndGravitySwitch) {
  PhysicsScene s;
  SceneObject* o = s.object("Ball", {0, 10, 0}, layer::Item);
  o->add_component<SphereCollider>();
  auto* rb = o->add_component<RigidBody>();
  rb->set_use_gravity(false);
  rb->set_velocity({2, 0, 0});
  s.run(1.0);
  EXPECT_NEAR(o->transform().position().x, 2.0f, 0.05f);
  EXPECT_NEAR(o->transform().position().y, 10.0f, 1e-4f);
  // Scaling by the mass makes the change in velocity 2 whatever the mass is, and it must show at
  // once, with no step in between.
  rb->add_impulse({0, 0, -rb->mass() * 2.0f});
  EXPECT_NEAR(rb->velocity().z, -2.0f, 1e-4f);
  // Teleporting a simulated body by its transform moves the body.
  o->transform().set_position({0, 20, 0});
  s.run(0.1);
  EXPECT_NEAR(o->transform().position().y, 20.0f, 1e-3f);
}

}  // namespace
}  // namespace dd::test

namespace dd::test {
namespace {

TEST(RigidBody, WorksWhicheverComponentComesFirstAndTriggersStopNothing) {
  PhysicsScene s;
  Soup soup;
  soup.ground(0.0f, {-5, -5}, {5, 5}, 1.0f);
  s.surface("Ground", soup);
  // A trigger box in the way: rays see it, bodies fall through it.
  auto* gate = s.object("Gate", {0, 2, 0})->add_component<BoxCollider>();
  gate->size = {10, 0.2f, 10};
  gate->is_trigger = true;

  SceneObject* a = s.object("BodyFirst", {-2, 4, 0}, layer::Item);
  auto* ra = a->add_component<RigidBody>();
  a->add_component<SphereCollider>()->radius = 0.25f;
  SceneObject* b = s.object("ColliderFirst", {2, 4, 0}, layer::Item);
  b->add_component<SphereCollider>()->radius = 0.25f;
  auto* rb = b->add_component<RigidBody>();
  s.run(3.0);
  for (RigidBody* r : {ra, rb}) {
    EXPECT_NEAR(r->transform().position().y, 0.25f, 0.03f) << r->object().name;
    ASSERT_NE(r->collider(), nullptr);
    EXPECT_EQ(r->collider()->attached_rigidbody(), r);
  }
  EXPECT_EQ(s.world().raycast({0, 5, 0}, {0, -1, 0}, 10.0f, kAllLayers)->collider, gate);

  // Taking the body off leaves a static collider where the object is.
  rb->destroy();
  s.run(0.1);
  // The mask is needed: the gate reaches from x = -5 to 5 with its top at 2.1, so an unfiltered
  // ray would stop there, above the ball.
  auto hit = s.world().raycast({2, 5, 0}, {0, -1, 0}, 10.0f, layer_bit(layer::Item));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, b);
  EXPECT_EQ(hit->collider->attached_rigidbody(), nullptr);
}

TEST(RigidBody, SurfaceCollidersCannotBeSimulated) {
  PhysicsScene s;
  Soup soup;
  soup.box({-1, -1, -1}, {1, 1, 1});
  MeshCollider* rock = s.surface("Rock", soup, {0, 5, 0});
  // The capture starts before the body is added, so the warning is caught whether adding or
  // stepping raises it.
  LogCapture log;
  rock->object().add_component<RigidBody>();
  s.run(1.0);
  EXPECT_TRUE(
      log.has_warning("physics: Rock has a surface collider, which cannot be simulated; it stays kinematic"));
  EXPECT_FLOAT_EQ(rock->transform().position().y, 5.0f);
}

}  // namespace
}  // namespace dd::test
