// The character's exact capsule sweeps against Bullet's convex casts: the same walks over the same dug
// ground, move for move, must leave the character in the same place. The game's play (where the bot
// gets to, what it digs and finds) was tuned on Bullet's casts, so a gap here changes the game even
// when every single-case controller test still passes.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/physics/character_controller.hpp"
#include "platform/physics/physics_world.hpp"
#include "tests/platform/terrain/terrain_test_support.hpp"

namespace dd {
namespace {

// One run: the flat test ground (surface at y = 8) with `ground` dug into it and a player walking
// with gravity, as the first-person motor moves it (walk, fall at 9.81 m/s², a small push down while
// grounded, jumps).
struct Player {
  test::TestEngine t;
  TerrainDigService* s = test::TerrainScene{}.load(t);
  CharacterController* cc = nullptr;
  float vy = 0.0f;

  Player(const std::function<void(TerrainDigService&)>& ground, glm::vec3 feet, bool bullet) {
    ground(*s);
    SceneObject* p = t->active_scene()->create("Player");
    p->layer = layer::Player;
    p->transform().set_position(feet);
    cc = p->add_component<CharacterController>();
    cc->bullet_sweeps = bullet;
  }
  glm::vec3 feet() const { return cc->transform().position(); }
  void frame(glm::vec2 walk, bool jump) {
    constexpr float dt = 1.0f / 60.0f;
    if (cc->is_grounded()) {
      if (vy < 0.0f) vy = -1.0f;
      if (jump) vy = 5.0f;
    }
    vy = std::max(vy - 9.81f * dt, -50.0f);
    cc->move(glm::vec3(walk.x, vy, walk.y) * dt);
    if ((cc->collision_flags() & kCollidedAbove) && vy > 0.0f) vy = 0.0f;
    t->run_frame();
  }
};

// A leg of a walk: `frames` frames at `walk` metres a second, jumping on the first when asked.
struct Leg {
  glm::vec2 walk;
  int frames;
  bool jump = false;
};

struct Walk {
  const char* what;
  std::function<void(TerrainDigService&)> ground;
  glm::vec3 feet;
  std::vector<Leg> legs;
};

void shaft(TerrainDigService& s, glm::vec2 at, float radius, float depth) {
  for (float y = 8.0f; y - 0.25f >= 8.0f - depth + radius - 1e-3f; y -= 0.25f)
    s.modify(Modification{.point = {at.x, y, at.y}, .size = radius});
}

// A staircase of cube digs going down eastwards from (x, z), as the bot digs beside an item.
void stairs(TerrainDigService& s, float x, float z, int steps, float rise) {
  for (int k = 0; k < steps; ++k)
    for (float w = -0.5f; w <= 0.5f; w += 0.5f)
      s.modify(Modification{
          .point = {x + 0.5f * k, 8.5f - rise * k, z + w}, .brush = BrushType::Cube, .size = 0.5f});
}

const std::vector<Walk>& walks() {
  static const std::vector<Walk> w = {
      {"into a pit just wider than the capsule and still at its floor",
       [](TerrainDigService& s) {
         shaft(s, {12, 12}, 0.5f, 2.0f);
       },
       {10, 8.02f, 12},
       {{{3, 0}, 40}, {{0, 0}, 60}}},
      {"dropped half onto a pit's rim",
       [](TerrainDigService& s) {
         shaft(s, {12, 12}, 0.6f, 3.0f);
       },
       {12.3f, 9, 12},
       {{{0, 0}, 120}}},
      {"into a funnel steeper than the slope limit and up against its wall",
       [](TerrainDigService& s) {
         for (int k = 0; k <= 8; ++k) test::dig(s, {12, 8.0f - 0.25f * k, 12}, 1.6f - 0.125f * k);
       },
       {13, 9, 12},
       {{{0, 0}, 90}, {{2, 1}, 60}, {{-2, 0}, 60}}},
      {"onto a shaft narrower than the capsule and jumping out",
       [](TerrainDigService& s) {
         shaft(s, {12, 12}, 0.4f, 2.0f);
       },
       {12, 9, 12},
       {{{0, 0}, 90}, {{2, 0}, 40, true}}},
      {"down a staircase and back up it",
       [](TerrainDigService& s) { stairs(s, 6, 8, 6, 0.25f); },
       {5, 8.02f, 8},
       {{{2, 0}, 100}, {{0, 0}, 20}, {{-2, 0}, 100}}},
      {"down steps too high to climb, then against them",
       [](TerrainDigService& s) { stairs(s, 6, 8, 4, 0.5f); },
       {5, 8.02f, 8},
       {{{2, 0}, 70}, {{-2, 0}, 60}, {{-2, 0}, 10, true}, {{-2, 0}, 50}}},
      {"across a dug slope and up it",
       [](TerrainDigService& s) {
         for (int k = 0; k < 10; ++k) test::dig(s, {4.0f + 0.5f * k, 8.5f - 0.3f * k, 8}, 1.2f);
       },
       {3, 8.02f, 7},
       {{{2, 0.5f}, 120}, {{-1.5f, 0}, 120}}},
      {"along a pit's wall inside it",
       [](TerrainDigService& s) {
         s.modify(Modification{.point = {8, 7, 8}, .brush = BrushType::Cube, .size = 2.5f});
       },
       {8, 8.02f, 8},
       {{{0, 0}, 60}, {{3, 1}, 80}, {{-1, 3}, 80}}},
      {"standing on a pit's edge, then edging off it",
       [](TerrainDigService& s) {
         test::dig(s, {10, 7.5f, 10}, 1.5f);
       },
       {8.7f, 8.02f, 10},
       {{{0, 0}, 60}, {{0.5f, 0}, 60}, {{0, 0}, 60}}},
      {"round the rim of two overlapping pits",
       [](TerrainDigService& s) {
         test::dig(s, {7, 7.5f, 8}, 1.4f);
         test::dig(s, {8.5f, 7.2f, 8.5f}, 1.2f);
       },
       {5, 8.02f, 8},
       {{{2, 2}, 40}, {{2, -2}, 40}, {{0, 2}, 40}, {{-2, 0}, 60}}},
  };
  return w;
}

// How far apart the two may be. The exact sweep and Bullet's GJK casts differ by about a millimetre
// (Bullet's cast stops within 1 mm of its allowance); the games they make must stay the same.
constexpr float kTolerance = 0.03f;

TEST(CharacterSweeps, ExactSweepsWalkWhereBulletsCastsWalk) {
  for (const Walk& w : walks()) {
    SCOPED_TRACE(w.what);
    Player exact(w.ground, w.feet, false), bullet(w.ground, w.feet, true);
    int frame = 0;
    float worst = 0.0f;
    std::string first;
    for (const Leg& leg : w.legs)
      for (int i = 0; i < leg.frames; ++i, ++frame) {
        exact.frame(leg.walk, leg.jump && i == 0);
        bullet.frame(leg.walk, leg.jump && i == 0);
        const float gap = glm::length(exact.feet() - bullet.feet());
        worst = std::max(worst, gap);
        if (first.empty() && (gap > kTolerance || exact.cc->is_grounded() != bullet.cc->is_grounded())) {
          char line[200];
          std::snprintf(line, sizeof line, "frame %d: exact (%.3f %.3f %.3f)%s, Bullet (%.3f %.3f %.3f)%s",
                        frame, exact.feet().x, exact.feet().y, exact.feet().z,
                        exact.cc->is_grounded() ? " grounded" : "", bullet.feet().x, bullet.feet().y,
                        bullet.feet().z, bullet.cc->is_grounded() ? " grounded" : "");
          first = line;
        }
      }
    EXPECT_EQ(first, "") << "worst gap " << worst << " m";
  }
}

}  // namespace
}  // namespace dd
