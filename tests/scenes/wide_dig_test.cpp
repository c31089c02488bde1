// Digging straight down onto every buried item of the game scene, with every dig size the shop's
// shovels (and a player's stored preference) can give: no find may stay hidden in a hole it fell
// into, and each one is reached and exposed on separate frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/runner.hpp"
#include "items/dig_items.hpp"
#include "platform/terrain/terrain_dig_service.hpp"
#include "scenes/build_list.hpp"
#include "tests/support/test_engine.hpp"

namespace dd::test {
namespace {

struct GameWorld {
  TestEngine t;
  TerrainDigService* ground = nullptr;
  std::vector<DigItems*> items;

  GameWorld() {
    app::Options o;
    o.headless = true;
    o.consent = app::ConsentMode::NotRequired;
    std::string err;
    EXPECT_TRUE(app::configure_engine(*t, o, &err)) << err;
    t->scenes().wait_for_preparation = true;
    t->scenes().load(scenes::kGame);
    t->run_for(1.0);
    ground = t->find_component<TerrainDigService>();
    for (DigItems* it : t->find_components<DigItems>())
      if (!it->isOtherItem) items.push_back(it);
  }
  ~GameWorld() { t->shutdown(); }

  float surface_above(glm::vec3 p) const {
    float y = p.y + 8.0f;
    while (y > p.y && ground->distance_at({p.x, y, p.z}) > 0.0f) y -= 0.1f;
    return y;
  }
};

TEST(WideDigs, EveryItemDugStraightDownOntoIsReachedThenExposed) {
  for (float size : {0.5f, 0.75f, 1.0f, 1.25f, 1.6f, 2.0f}) {
    SCOPED_TRACE(testing::Message() << "dig size " << size);
    GameWorld w;
    ASSERT_TRUE(w.ground);
    ASSERT_EQ(w.items.size(), 44u);
    for (DigItems* it : w.items) EXPECT_FALSE(it->exposed()) << "a fresh world exposes nothing";
    for (DigItems* it : w.items) {
      SCOPED_TRACE(it->object().name);
      const glm::vec3 c = it->test_centre();
      const float bottom = c.y - it->checkRadius - size;
      int frame = 0, reached_at = -1, exposed_at = -1;
      auto watch = [&] {
        w.t->run_frame();
        ++frame;
        if (reached_at < 0 && it->phase() >= DigItems::kReached) reached_at = frame;
        if (exposed_at < 0 && it->phase() == DigItems::kExposed) exposed_at = frame;
      };
      // As the player does: each dig lands on the floor the last one left.
      for (float y = w.surface_above(c); y > bottom; y -= 0.75f * size) {
        w.ground->modify({.point = {c.x, y, c.z}, .size = size});
        watch();
      }
      for (int i = 0; i < 3; ++i) watch();
      EXPECT_GE(reached_at, 0) << "a shaft through its centre reaches it";
      if (it->covered_test_free()) {
        EXPECT_GT(exposed_at, 0) << "free in the shaft, so exposed";
      }
      if (exposed_at >= 0) {
        EXPECT_LT(reached_at, exposed_at) << "reached and exposed on separate frames";
      }
    }
  }
}

}  // namespace
}  // namespace dd::test
