// One round of the game's economy in the real game scene, run in this process so the dig loop itself
// can be looked into: dig a treasure free, grab it, find it in the sell list and in GameData.txt, sell
// it, buy and equip a better shovel and bag, and see the dig size, the dig cost, the energy maximum
// and the bag capacity change in the dig loop; then restart on the same data folder and find it all
// again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "ads/ads_manager.hpp"
#include "app/game_host.hpp"
#include "app/options.hpp"
#include "app/player_access.hpp"
#include "app/runner.hpp"
#include "digging/dig_tool.hpp"
#include "digging/showel_particle.hpp"
#include "items/dig_items.hpp"
#include "items/item_detect.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/files/files.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/terrain/terrain_dig_service.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/ui_tree.hpp"
#include "scenes/ui_paths.hpp"
#include "selling/sell_menu.hpp"
#include "state/pref_keys.hpp"
#include "tests/support/test_engine.hpp"

namespace dd::test {
namespace {

// The game as the digdeep executable runs it headless, on a data folder that outlives it.
struct Game {
  std::unique_ptr<Engine> engine;
  std::unique_ptr<app::GameHost> host;

  explicit Game(const TempDir& dir) {
    Log::set_stderr(false);
    EngineConfig cfg;
    cfg.data_dir = dir.path() / "game";
    engine = std::make_unique<Engine>(cfg);
    app::Options o;
    o.ads = "fill=0";  // no interstitial between the player and the game
    o.consent = app::ConsentMode::NotRequired;
    std::string err;
    EXPECT_TRUE(app::configure_engine(*engine, o, &err)) << err;
    host = std::make_unique<app::GameHost>(*engine);
    engine->scenes().wait_for_preparation = true;
    engine->scenes().load(0);
    // Through the gate, the splash, the menu and the loading screen, as a player goes.
    wait(5.0);
    EXPECT_EQ(host->click(scenes::ui_path::kPlay), "");
    wait(6.0);
    EXPECT_EQ(engine->scenes().active_scene_name(), "runtime-scene");
  }
  ~Game() {
    if (engine) engine->shutdown();
  }

  void wait(double seconds) {
    const int frames = static_cast<int>(seconds / engine->config().fixed_step + 0.5);
    for (int i = 0; i < frames; ++i) host->run_frame();
  }
  template <class T>
  T& find() {
    T* c = engine->find_component<T>(true);
    EXPECT_NE(c, nullptr) << typeid(T).name();
    return *c;
  }
  PreferenceStore& prefs() { return PreferenceStore::of(*engine); }
  std::string text(const std::string& path) {
    SceneObject* o = find_ui(*engine, path);
    auto* l = o ? o->get_component_in_children<Label>(true) : nullptr;
    return l ? l->text : "<none>";
  }
  std::string click(const std::string& path) {
    std::string err = host->click(path);
    host->run_frame();
    return err;
  }
  DigItems* item(int id) {
    for (DigItems* i : engine->find_components<DigItems>(true))
      if (!i->isOtherItem && i->id() == id) return i;
    return nullptr;
  }
};

// Ground that one swing of the shovel removes where the player stands at `xz` looking down: the
// dig goes through the dig loop's own step (the swing's ThrowMud), and the removed ground is counted
// as samples of the terrain's distance field that turn from ground to air. Returns the count and
// checks the energy the swing cost.
int one_swing_removes(Game& g, glm::vec2 xz, float cost) {
  auto& tool = g.find<DigTool>();
  auto& shovel = g.find<ShowelParticle>();
  auto& terrain = g.find<TerrainDigService>();
  auto ground =
      PhysicsWorld::of(*g.engine).raycast({xz.x, 40.0f, xz.y}, {0, -1, 0}, 80.0f, layer_bit(layer::Terrain));
  EXPECT_TRUE(ground);
  if (!ground) return 0;
  EXPECT_EQ(g.host->teleport(ground->point + glm::vec3(0, 0.05f, 0)), "");
  EXPECT_EQ(g.host->look(0.0f, 70.0f), "");
  g.wait(0.5);  // settle on the ground
  auto hit = PhysicsWorld::of(*g.engine).raycast(tool.transform().position(), tool.transform().forward(),
                                                 tool.rayFar, tool.InteractLayer);
  EXPECT_TRUE(hit) << "the blade reaches the ground";
  if (!hit) return 0;
  auto solid = [&] {
    int n = 0;
    for (float x = -1.5f; x <= 1.5f; x += 0.1f)
      for (float y = -1.5f; y <= 1.5f; y += 0.1f)
        for (float z = -1.5f; z <= 1.5f; z += 0.1f)
          if (terrain.distance_at(hit->point + glm::vec3(x, y, z)) < 0.0f) ++n;
    return n;
  };
  const int before = solid();
  const float energy = Pref::get(g.prefs(), Pref::Energy);
  shovel.ThrowMud();
  terrain.finish_pending();
  g.wait(0.1);
  EXPECT_FLOAT_EQ(Pref::get(g.prefs(), Pref::Energy), energy - cost);
  return before - solid();
}

const std::string kRowPath =
    scenes::ui_path::ui_child(scenes::ui_path::kSellShop, "Sell/Rows/Content/ItemRow");

TEST(GameRound, DigGrabSellBuyAndEquipThenRestart) {
  TempDir dir;
  int small_swing = 0;
  {
    // ---- first run: a fresh install digs its first treasure free and grabs it ----
    Game g(dir);
    auto& tool = g.find<DigTool>();
    auto& shovel = g.find<ShowelParticle>();
    EXPECT_FLOAT_EQ(tool.size, 0.5f);
    EXPECT_EQ(shovel.EnergyTxt->text, "100 / 100");
    EXPECT_EQ(g.text(scenes::ui_path::kBagInfo), "0 / 5");
    small_swing = one_swing_removes(g, {-2.0f, -3.0f}, 5.0f);
    EXPECT_GT(small_swing, 0);

    DigItems* coin = g.item(0);
    ASSERT_TRUE(coin);
    ASSERT_EQ(coin->ItemName, "Rusty Coin");
    ASSERT_EQ(g.host->teleport({0.0f, 13.2f, -0.2f}), "");
    ASSERT_EQ(g.host->press("F"), "");  // dig mode: the shovel swings while the blade meets ground
    // The player digs round the coin, one spot after another on a ring about it, stepping closer when
    // the blade no longer reaches the ground.
    for (int f = 0; f < 60 * 30 && !coin->exposed(); ++f) {
      const float angle = glm::radians(60.0f * static_cast<float>(f / 40));
      const glm::vec3 spot =
          coin->transform().position() + 0.45f * glm::vec3(std::sin(angle), 0.0f, std::cos(angle));
      const glm::vec2 look = app::look_angles(*app::player_view_position(*g.engine), spot);
      ASSERT_EQ(g.host->look(look.x, look.y), "");
      g.host->walk(0.0f, tool.CheckDig() ? 0.0f : 0.5f);
      g.host->run_frame();
    }
    g.host->walk(0.0f, 0.0f);
    ASSERT_TRUE(coin->exposed()) << "energy left " << Pref::get(g.prefs(), Pref::Energy);
    EXPECT_EQ(g.prefs().get_int("Item0", -1), DigItems::kExposed);
    g.host->press("F");
    g.wait(1.5);  // it comes loose and drops into the hole
    for (int f = 0; f < 60 * 2 && coin->phase() != DigItems::kPicked; ++f) {
      ASSERT_EQ(g.host->aim(0), "");
      if (f % 10 == 9) g.host->press("E");
      g.host->run_frame();
    }
    ASSERT_EQ(coin->phase(), DigItems::kPicked);
    EXPECT_FALSE(coin->object().active_self());
    EXPECT_EQ(g.text(scenes::ui_path::kBagInfo), "1 / 5");
    EXPECT_EQ(g.text(std::string(kRowPath) + "/Name"), "Rusty Coin");
    EXPECT_EQ(g.text(std::string(kRowPath) + "/Quantity"), "x1");
    EXPECT_EQ(g.text(std::string(kRowPath) + "/Total"), "$15");
    EXPECT_EQ(read_file(dir.path() / "game" / "Json Files" / "GameData.txt"),
              R"({"Items":[{"ItemName":"Rusty Coin","Quantity":1,"Price":15}]})");
  }
  int big_swing = 0;
  {
    // ---- second run: the find is still there; it is sold, and the coins buy better equipment ----
    Game g(dir);
    ASSERT_TRUE(g.item(0));
    EXPECT_FALSE(g.item(0)->object().active_self());
    EXPECT_EQ(g.text(scenes::ui_path::kBagInfo), "1 / 5");
    EXPECT_EQ(g.text(std::string(kRowPath) + "/Name"), "Rusty Coin");
    ASSERT_EQ(g.host->press("Tab"), "");  // the sell-and-shop panel
    g.wait(0.5);
    ASSERT_EQ(g.click(kRowPath + "/SellBtn"), "");
    EXPECT_EQ(Pref::get(g.prefs(), Pref::CoinCounter), 15);
    EXPECT_EQ(g.text(scenes::ui_path::kBagInfo), "0 / 5");
    EXPECT_EQ(g.text(scenes::ui_path::ui_child(scenes::ui_path::kSellShop, "Sell/TotalAmount")),
              "Total Amount : $0");
    EXPECT_EQ(read_file(dir.path() / "game" / "Json Files" / "GameData.txt"), R"({"Items":[]})");

    Pref::set(g.prefs(), Pref::CoinCounter, 15 + 505);  // a lucky streak, given for the test
    for (const char* path : {"Shop/List/Shovels/Shovel3", "Shop/PriceBtn", "Shop/EquipBtn", "Shop/BagBtn",
                             "Shop/List/Bags/Bag2", "Shop/PriceBtn", "Shop/EquipBtn", "Close"})
      ASSERT_EQ(g.click(scenes::ui_path::ui_child(scenes::ui_path::kSellShop, path)), "") << path;
    EXPECT_EQ(Pref::get(g.prefs(), Pref::CoinCounter), 520 - 400 - 120);
    g.wait(1.0);

    // The dig loop now digs wider for less energy, holds more energy and carries more.
    auto& tool = g.find<DigTool>();
    auto& shovel = g.find<ShowelParticle>();
    EXPECT_FLOAT_EQ(tool.size, 0.8f);
    big_swing = one_swing_removes(g, {2.0f, -3.0f}, 4.0f);
    EXPECT_GT(big_swing, 2 * small_swing);
    EXPECT_EQ(g.find<ItemDetect>().capacity(), 8);
    EXPECT_EQ(g.text(scenes::ui_path::kBagInfo), "0 / 8");
    EXPECT_FLOAT_EQ(shovel.Energy->max_value(), 130.0f);
    Pref::set(g.prefs(), Pref::CoinCounter, 10);
    ASSERT_EQ(g.host->press("R"), "");  // a refill for 10 coins fills up to the new maximum
    g.wait(1.0);
    EXPECT_EQ(shovel.EnergyTxt->text, "130 / 130");
    EXPECT_EQ(Pref::get(g.prefs(), Pref::CoinCounter), 0);
  }
  {
    // ---- third run: the equipment, the sale and the dug ground are all kept ----
    Game g(dir);
    auto& tool = g.find<DigTool>();
    auto& shovel = g.find<ShowelParticle>();
    EXPECT_FLOAT_EQ(tool.size, 0.8f);
    EXPECT_EQ(shovel.EnergyTxt->text, "130 / 130");
    EXPECT_EQ(g.find<ItemDetect>().capacity(), 8);
    EXPECT_EQ(g.text(scenes::ui_path::kBagInfo), "0 / 8");
    EXPECT_TRUE(g.find<SellMenu>().itemstoSell.empty());
    EXPECT_EQ(Pref::get(g.prefs(), Pref::SelectedShovel), 3);
    EXPECT_EQ(Pref::get(g.prefs(), Pref::SelectedBag), 2);
    ASSERT_TRUE(g.item(0));
    EXPECT_FALSE(g.item(0)->object().active_self());
    // Where the coin lay is a hole still: the dug ground was kept with the rest.
    EXPECT_GT(g.find<TerrainDigService>().distance_at(g.item(0)->transform().position()), 0.0f);
    const int again = one_swing_removes(g, {0.0f, -4.5f}, 4.0f);
    EXPECT_GT(again, 2 * small_swing);
    EXPECT_NEAR(again, big_swing, big_swing / 4);
  }
}

}  // namespace
}  // namespace dd::test
