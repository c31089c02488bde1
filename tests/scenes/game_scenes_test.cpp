// The game's own build list, run in-process from the first scene: what each scene holds, the services
// that outlive the scenes, the HUD's keys and the snapshot that tools read.
#include <gtest/gtest.h>

#include <set>

#include "ads/ad_timer.hpp"
#include "ads/ads_manager.hpp"
#include "ads/analytics_events.hpp"
#include "ads/inter_ad_calling.hpp"
#include "app/game_host.hpp"
#include "app/player_access.hpp"
#include "app/runner.hpp"
#include "app/snapshot.hpp"
#include "coins/coin_manager.hpp"
#include "coins/targets.hpp"
#include "digging/dig_tool.hpp"
#include "digging/showel_particle.hpp"
#include "digging/texture_detector.hpp"
#include "digging/tutorial.hpp"
#include "frontend/main_menu_game.hpp"
#include "frontend/settings.hpp"
#include "frontend/sound_manager.hpp"
#include "items/dig_item_manager.hpp"
#include "items/dig_items.hpp"
#include "items/item_detect.hpp"
#include "platform/adnet/local_ad_network.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/device/device.hpp"
#include "platform/gfx/camera.hpp"
#include "platform/gfx/renderer.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/first_person_motor.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/prefs/store_database.hpp"
#include "platform/terrain/height_terrain.hpp"
#include "platform/terrain/terrain_dig_service.hpp"
#include "platform/terrain/terrain_generator.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/ui_rect.hpp"
#include "platform/ui/ui_tree.hpp"
#include "scenes/build_list.hpp"
#include "scenes/game_content.hpp"
#include "scenes/ui_paths.hpp"
#include "selling/sell_menu.hpp"
#include "shop/shop_item.hpp"
#include "state/json_files_data.hpp"
#include "tests/support/test_engine.hpp"

namespace dd::test {
namespace {

app::Options options(app::ConsentMode consent = app::ConsentMode::NotRequired) {
  app::Options o;
  o.headless = true;
  o.consent = consent;
  return o;
}

// A fresh install started at build index 0, the house ads at their defaults.
struct SceneGame {
  TestEngine t;
  app::GameHost host{*t};

  explicit SceneGame(const app::Options& o = options()) {
    std::string err;
    EXPECT_TRUE(app::configure_engine(*t, o, &err)) << err;
    t->scenes().wait_for_preparation = true;
    t->scenes().load(0);
  }
  ~SceneGame() { t->shutdown(); }

  std::string scene() const { return t.engine->scenes().active_scene_name(); }
  bool run_until(const std::string& name, double seconds = 12.0) {
    const int frames = static_cast<int>(seconds * 60.0);
    for (int i = 0; i < frames && scene() != name; ++i) t->run_frame();
    return scene() == name;
  }
  void ok(const std::string& result) { EXPECT_EQ(result, ""); }
  // The menu, then a direct jump into the game as a scenario makes it, then a second of play.
  void enter_game() {
    ASSERT_TRUE(run_until(scenes::kMainMenu));
    ok(host.load(scenes::kGame));
    ASSERT_TRUE(run_until(scenes::kGame));
    t->run_for(1.0);
  }
  SceneObject* ui(const std::string& path) { return find_ui(*t, path); }
  bool shown(const std::string& path) {
    SceneObject* o = ui(path);
    return o && o->active_in_hierarchy();
  }
  int32_t pref_int(const char* key) { return PreferenceStore::of(*t).get_int(key, -1); }
};

TEST(GameScenes, TheGateRequestsNoAdAndTheSplashBringsTheServicesThatOutliveEveryScene) {
  SceneGame g(options(app::ConsentMode::Required));
  const SceneManager& sm = g.t->scenes();
  EXPECT_EQ(sm.index_of(scenes::kConsentGate), 0);
  EXPECT_EQ(sm.index_of(scenes::kSplash), 1);
  for (const char* name : {scenes::kMainMenu, scenes::kLoading, scenes::kGame})
    EXPECT_GT(sm.index_of(name), 1);

  g.t->run_for(1.0);
  ASSERT_EQ(g.scene(), scenes::kConsentGate);
  ASSERT_TRUE(LocalAdNetwork::of(*g.t).local_consent().form_showing());
  EXPECT_FALSE(AdsManager::Instance);  // nothing can ask for an ad before the answer
  EXPECT_FALSE(LocalAdNetwork::of(*g.t).initialized());
  g.ok(g.host.consent(true));
  ASSERT_TRUE(g.run_until(scenes::kSplash));
  g.t->run_frame();

  const void* services[] = {SoundManager::Instance.get(), CoinManager::instance.get(),
                            JsonFiles_Data::instance.get(), AdsManager::Instance.get()};
  auto same_services = [&] {
    const void* now[] = {SoundManager::Instance.get(), CoinManager::instance.get(),
                         JsonFiles_Data::instance.get(), AdsManager::Instance.get()};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NE(now[i], nullptr) << i;
      EXPECT_EQ(now[i], services[i]) << i;
    }
    EXPECT_EQ(g.t->find_components<SoundManager>(true).size(), 1u);
    EXPECT_EQ(g.t->find_components<AdsManager>(true).size(), 1u);
    EXPECT_EQ(g.t->find_components<CoinManager>(true).size(), 1u);
    EXPECT_EQ(g.t->find_components<JsonFiles_Data>(true).size(), 1u);
  };
  same_services();
  EXPECT_EQ(g.t->find_components<AnalyticsEvents>().size(), 1u);  // its start-up check runs here
  EXPECT_EQ(&SoundManager::Instance->object().scene(), &g.t->persistent_scene());
  EXPECT_EQ(&AdsManager::Instance->object().scene(), &g.t->persistent_scene());

  // The menu and the game bring copies of their own; the first ones stay in charge.
  ASSERT_TRUE(g.run_until(scenes::kMainMenu));
  g.t->run_frame();
  same_services();
  g.ok(g.host.load(scenes::kGame));
  ASSERT_TRUE(g.run_until(scenes::kGame));
  // The sell-and-shop panel starts with the scene but is not drawn until it is put away.
  SceneObject* sell_shop = g.ui(scenes::ui_path::kSellShop);
  ASSERT_TRUE(sell_shop);
  EXPECT_TRUE(sell_shop->active_in_hierarchy() && sell_shop->get_component<UiRect>()->hidden);
  g.t->run_frame();
  same_services();
  g.t->run_for(0.5);
  EXPECT_FALSE(sell_shop->active_self() || sell_shop->get_component<UiRect>()->hidden);
}

TEST(GameScenes, TheMainMenuHasItsPanelsAndButtons) {
  SceneGame g;
  ASSERT_TRUE(g.run_until(scenes::kMainMenu));
  g.t->run_frame();
  auto* menu = g.t->find_component<MainMenuGame>();
  ASSERT_NE(menu, nullptr);
  ASSERT_GE(menu->Panels.size(), 3u);
  EXPECT_EQ(menu->currentPanel, 0);
  EXPECT_TRUE(menu->Panels[0]->active_self());
  for (size_t i = 1; i < menu->Panels.size(); ++i) EXPECT_FALSE(menu->Panels[i]->active_self()) << i;
  EXPECT_EQ(menu->Panels[1]->name, "Settings Panel");
  for (const char* b : {"Play", "Settings", "How To Play", "Rate", "More", "Privacy"})
    EXPECT_TRUE(g.shown(scenes::ui_path::ui_child(scenes::ui_path::kMainPanel, b))) << b;
  // Back is offered on the panels above 0 only.
  EXPECT_EQ(g.ui(scenes::ui_path::ui_child(scenes::ui_path::kMainPanel, "Back")), nullptr);
  EXPECT_NE(g.ui(scenes::ui_path::kSettingsBack), nullptr);
  EXPECT_NE(g.ui(scenes::ui_path::kHowToPlayBack), nullptr);
  EXPECT_NE(g.ui(scenes::ui_path::kMusic), nullptr);
  EXPECT_NE(g.ui(scenes::ui_path::kSound), nullptr);

  // The menu music plays from the first menu on; every button clicks.
  const SoundManager& sound = *SoundManager::Instance;
  EXPECT_TRUE(sound.musicSource->is_playing());
  EXPECT_EQ(sound.musicSource->clip().name(), sound.Menu.name());
  auto clicks = [&] {
    int n = 0;
    for (const VoiceInfo& v : Mixer::of(*g.t).voices()) n += v.clip == sound.btnclick.name();
    return n;
  };
  Device& device = Device::of(*g.t);
  g.ok(g.host.click(scenes::ui_path::ui_child(scenes::ui_path::kMainPanel, "Rate")));
  g.ok(g.host.click(scenes::ui_path::ui_child(scenes::ui_path::kMainPanel, "More")));
  EXPECT_EQ(clicks(), 2);
  ASSERT_EQ(device.opened_urls().size(), 2u);
  EXPECT_EQ(device.opened_urls()[0], Device::store_listing_url(device.package_identifier()));
  EXPECT_EQ(device.opened_urls()[1], "https://digdeep.example/games");

  // Back from the background, the app-open ad greets the player.
  g.ok(g.host.app_state(false));
  g.t->run_for(0.5);
  g.ok(g.host.app_state(true));
  g.t->run_for(0.5);
  EXPECT_EQ(app::make_snapshot(*g.t)["ads"]["overlay"], "app_open");
  g.ok(g.host.ad("close"));
  g.t->run_frame();

  g.ok(g.host.click(scenes::ui_path::kPlay));
  g.t->run_frame();
  EXPECT_EQ(g.scene(), scenes::kLoading);
  EXPECT_EQ(SoundManager::Instance->scenename, scenes::kGame);
}

// The menu's backdrop only looks: no diggable ground, nothing to collide with, its camera turning,
// and three seconds of it leave every preference and stored chunk as they were.
TEST(GameScenes, TheMenuBackdropTurnsAndChangesNothingStored) {
  SceneGame g;
  ASSERT_TRUE(g.run_until(scenes::kMainMenu));
  g.t->run_frame();
  Engine& e = *g.t;
  EXPECT_EQ(e.find_component<TerrainDigService>(), nullptr);
  EXPECT_TRUE(e.find_components<Collider>(true).empty());
  EXPECT_NE(e.find_component<HeightTerrain>(), nullptr);
  EXPECT_FALSE(e.find_components<InstancedMeshRenderer>().empty());
  Camera* cam = Camera::main(e);
  ASSERT_NE(cam, nullptr);
  const glm::vec3 was = cam->transform().position();
  PreferenceStore& store = PreferenceStore::of(e);
  const auto prefs = store.listing();
  const auto chunks = store.blobs(BlobTable::Chunks);
  g.t->run_for(3.0);
  EXPECT_GT(glm::length(cam->transform().position() - was), 0.5f);
  EXPECT_NEAR(cam->transform().position().y, was.y, 1e-3f);
  EXPECT_EQ(store.listing(), prefs);
  EXPECT_EQ(store.blobs(BlobTable::Chunks), chunks);
  EXPECT_EQ(g.host.dig({0, 12, 0}, 1.0f, 4.0f), "there is no terrain to dig in this scene");
}

// A scenario's shaft goes from its top down by its depth, and no further.
TEST(GameScenes, TheDigCommandDigsAShaft) {
  SceneGame g;
  g.enter_game();
  auto* terrain = g.t->find_component<TerrainDigService>();
  ASSERT_NE(terrain, nullptr);
  const glm::vec3 top(20.0f, 12.0f, 20.0f);
  g.ok(g.host.dig(top, 1.0f, 6.0f));
  for (float d : {0.0f, 3.0f, 6.5f}) EXPECT_TRUE(terrain->dug_out(top - glm::vec3(0, d, 0))) << d;
  EXPECT_FALSE(terrain->dug_out(top - glm::vec3(0, 7.5f, 0)));
  EXPECT_FALSE(terrain->dug_out(top + glm::vec3(1.5f, -3.0f, 0)));
}

// Props stand on the hills round the dig site and never on the ground a dig could take from under
// them; every kind is there.
TEST(GameScenes, PropsStandOnTheGroundOutsideTheDiggableGround) {
  SceneGame g;
  g.enter_game();
  const GameTerrainLayout layout = game_terrain_layout();
  const glm::vec2 lo = layout.hole_min(), hi = layout.hole_max();
  const glm::vec2 edge_lo(layout.terrain_position.x, layout.terrain_position.z);
  const glm::vec2 edge_hi = edge_lo + glm::vec2(layout.terrain_size.x, layout.terrain_size.z);
  const HeightTerrain* ground = nullptr;
  for (HeightTerrain* h : g.t->find_components<HeightTerrain>())
    if (h->hole_min != h->hole_max) ground = h;
  ASSERT_NE(ground, nullptr);
  std::set<std::string> kinds;
  size_t placed = 0;
  for (InstancedMeshRenderer* r : g.t->find_components<InstancedMeshRenderer>()) {
    ASSERT_TRUE(r->mesh);
    kinds.insert(r->object().name.substr(0, r->object().name.rfind(' ')));
    for (const glm::mat4& m : r->instances()) {
      const glm::vec3 p = glm::vec3(r->object().transform().local_to_world() * m[3]);
      const glm::vec2 xz(p.x, p.z);
      const bool inside = xz.x > lo.x && xz.x < hi.x && xz.y > lo.y && xz.y < hi.y;
      EXPECT_FALSE(inside) << r->object().name << " at " << xz.x << ", " << xz.y;
      EXPECT_TRUE(xz.x >= edge_lo.x && xz.x <= edge_hi.x && xz.y >= edge_lo.y && xz.y <= edge_hi.y);
      // Rails hang between posts and stones sit a little sunk, all within a metre or so of the ground.
      EXPECT_NEAR(p.y, ground->height_at(p), 1.2f) << r->object().name;
      ++placed;
    }
  }
  EXPECT_GT(placed, 1000u);
  for (const char* k : {"Pines", "Trees", "Rocks", "Grass", "Yellow Flowers", "Fence Posts", "Fence Rails"})
    EXPECT_TRUE(kinds.count(k)) << k;
}

TEST(GameScenes, TheGameSceneHoldsEverythingThePlayNeeds) {
  SceneGame g;
  g.enter_game();
  Engine& e = *g.t;

  // Terrain, player and the tools on its view.
  EXPECT_NE(e.find_component<HeightTerrain>(), nullptr);
  EXPECT_NE(e.find_component<TerrainDigService>(), nullptr);
  FirstPersonMotor* player = app::find_player(e);
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->view);
  for (bool found : {player->view->get_component_in_children<ShowelParticle>(true) != nullptr,
                     player->view->get_component_in_children<DigTool>(true) != nullptr,
                     player->view->get_component_in_children<ItemDetect>(true) != nullptr,
                     player->view->get_component_in_children<TextureDetector>(true) != nullptr})
    EXPECT_TRUE(found);
  EXPECT_NE(e.find_component<Tutorial>(), nullptr);
  ASSERT_TRUE(Targets::instance);
  EXPECT_FALSE(Targets::instance->Text_Targets.empty());
  EXPECT_EQ(SoundManager::Instance->musicSource->clip().name(), SoundManager::Instance->GamePlay.name());

  // The buried items: in their fixed order, of many kinds, every one still under the ground.
  const std::vector<DigItems*> items = app::buried_items(e);
  const auto& placements = scenes::item_placements();
  ASSERT_GE(items.size(), 40u);
  ASSERT_EQ(items.size(), placements.size());
  const GameTerrainLayout layout = game_terrain_layout();
  const glm::vec2 dig_min = layout.hole_min(), dig_max = layout.hole_max();
  std::set<std::string> kinds;
  auto* sell = e.find_component<SellMenu>(true);
  ASSERT_NE(sell, nullptr);
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i]->id(), static_cast<int>(i));
    EXPECT_EQ(items[i]->ItemName, scenes::item_kinds()[static_cast<size_t>(placements[i].kind)].name);
    EXPECT_EQ(items[i]->phase(), DigItems::kHidden);
    EXPECT_FALSE(items[i]->object().child(0)->active_self());
    // Inside the diggable ground, with room around it to dig down to it.
    const glm::vec3 at = items[i]->transform().position();
    EXPECT_GT(at.x, dig_min.x + 3.0f);
    EXPECT_LT(at.x, dig_max.x - 3.0f);
    EXPECT_GT(at.z, dig_min.y + 3.0f);
    EXPECT_LT(at.z, dig_max.y - 3.0f);
    EXPECT_GT(at.y, layout.volume.origin.y + 3.0f);
    kinds.insert(items[i]->ItemName);
    int price = 0;
    for (const auto& row : sell->AllItems_Data)
      if (row._Name == items[i]->ItemName) price = row.Price;
    EXPECT_GT(price, 0) << items[i]->ItemName << " has no price";
  }
  EXPECT_GE(kinds.size(), 8u);
  int others = 0;
  for (DigItems* d : e.find_components<DigItems>(true)) others += d->isOtherItem;
  EXPECT_GE(others, 2);

  // The shop: five shovels and five bags, the first of each owned.
  int shovels = 0, bags = 0;
  for (ShopItem* s : e.find_components<ShopItem>(true)) {
    (s->Data.isShovel ? shovels : bags)++;
    EXPECT_EQ(s->isDefaultUnlocked, s->Data.Id == 1) << s->Data.ItemName;
  }
  EXPECT_EQ(shovels, 5);
  EXPECT_EQ(bags, 5);

  // Pause and settings panels, ad-break popup, fake loading screen, hint button and countdown.
  auto* settings = e.find_component<Settings>();
  ASSERT_NE(settings, nullptr);
  ASSERT_EQ(settings->Panel.size(), 2u);
  EXPECT_EQ(settings->Panel[0]->name, "Pause Panel");
  EXPECT_EQ(settings->Panel[1]->name, "Settings Panel");
  EXPECT_TRUE(settings->terrainRuntime);
  ASSERT_TRUE(AdTimer::instance);
  EXPECT_TRUE(AdTimer::instance->LevelPopup);
  ASSERT_TRUE(AdsManager::Instance && AdsManager::Instance->Fake_load);
  EXPECT_TRUE(AdsManager::Instance->Fake_load->Loading);
  EXPECT_TRUE(AdsManager::Instance->Fake_load->FakeLoading);
  auto* registry = e.find_component<DigItemManager>();
  ASSERT_NE(registry, nullptr);
  EXPECT_TRUE(registry->ViewBtn && registry->TimerTxt && registry->TimerTxtparent);
  // Arriving in the game leaves only the HUD up.
  for (const char* p :
       {scenes::ui_path::kSellShop, scenes::ui_path::kPausePanel, scenes::ui_path::kSettingsPanel,
        scenes::ui_path::kAdBreak, scenes::ui_path::kHintTimer})
    EXPECT_FALSE(g.shown(p)) << p;
  EXPECT_EQ(e.clock().time_scale(), 1.0f);
}

// Every HUD button has its key, bound through the input layer, so headless runs press them too.
TEST(GameScenes, EveryHudKeyDoesWhatItsButtonDoes) {
  // Closing a panel offers an interstitial; without them no full-screen ad stands between the keys.
  app::Options o = options();
  o.ads = "interstitial.fill=0,app_open.fill=0";
  SceneGame g(o);
  ASSERT_TRUE(g.run_until(scenes::kMainMenu));
  g.ok(g.host.pref("Coins", "int", "100"));
  g.ok(g.host.pref("CoinCounter", "int", "100"));
  g.ok(g.host.pref("Energy", "float", "40"));
  g.enter_game();
  auto press = [&](const char* key, double seconds = 0.2) {
    g.ok(g.host.press(key));
    g.t->run_for(seconds);
  };

  press("F");
  EXPECT_TRUE(g.shown(scenes::ui_path::kDigOn));
  press("F");
  EXPECT_FALSE(g.shown(scenes::ui_path::kDigOn));

  press("Escape");
  EXPECT_TRUE(g.shown(scenes::ui_path::kPausePanel));
  EXPECT_EQ(g.t->clock().time_scale(), 0.0f);
  press("Escape");
  EXPECT_FALSE(g.shown(scenes::ui_path::kPausePanel));
  EXPECT_EQ(g.t->clock().time_scale(), 1.0f);

  press("Tab");
  EXPECT_TRUE(g.shown(scenes::ui_path::kSellShop));
  press("Tab");
  EXPECT_FALSE(g.shown(scenes::ui_path::kSellShop));

  auto energy = [&] { return PreferenceStore::of(*g.t).get_float("Energy", -1); };
  EXPECT_FLOAT_EQ(energy(), 40.0f);
  press("R", 2.0);  // ten coins for a full bar
  EXPECT_FLOAT_EQ(energy(), 100.0f);
  EXPECT_EQ(g.pref_int("Coins"), 90);

  // H asks for a rewarded ad; watching it starts the hint countdown.
  press("H", 0.5);
  ASSERT_EQ(app::make_snapshot(*g.t)["ads"]["overlay"], "rewarded");
  ASSERT_EQ(g.host.ad("watch"), "");
  g.t->run_for(1.5);
  EXPECT_TRUE(g.shown(scenes::ui_path::kHintTimer));
  EXPECT_EQ(g.ui(scenes::ui_path::ui_child(scenes::ui_path::kHintTimer, "TimerTxt"))
                ->get_component<Label>()
                ->text.rfind("Time Left : ", 0),
            0u);

  // E is "Interact": looking at the trader's stall from two metres, it opens the sell-and-shop panel.
  SceneObject* trader = g.t->active_scene()->find("Stalls/Trader");
  ASSERT_NE(trader, nullptr);
  const glm::vec3 stall = trader->transform().position();
  g.ok(g.host.teleport({stall.x, stall.y - 0.7f, stall.z - 2.0f}));
  g.t->run_for(0.5);
  const glm::vec2 look = app::look_angles(*app::player_view_position(*g.t), stall);
  g.ok(g.host.look(look.x, look.y));
  g.t->run_for(0.2);
  press("E", 0.5);
  EXPECT_TRUE(g.shown(scenes::ui_path::kSellShop));
}

TEST(GameScenes, TheSnapshotCarriesEveryMemberToolsRead) {
  SceneGame g;
  ASSERT_TRUE(g.run_until(scenes::kMainMenu));
  g.t->run_for(0.5);
  const nlohmann::json menu = app::make_snapshot(*g.t);
  EXPECT_EQ(menu["scene"], scenes::kMainMenu);
  EXPECT_TRUE(menu["player"].is_null());
  EXPECT_TRUE(menu["items"].empty());

  g.enter_game();
  const nlohmann::json s = app::make_snapshot(*g.t);
  for (const char* m :
       {"scene", "frame", "game_time", "time_scale", "prefs", "found_items", "player", "items", "ads", "ui"})
    EXPECT_TRUE(s.contains(m)) << m;
  EXPECT_EQ(s["scene"], scenes::kGame);
  EXPECT_TRUE(s["frame"].is_number_integer());
  EXPECT_GT(s["game_time"].get<double>(), 1.0);
  EXPECT_EQ(s["time_scale"], 1.0);
  EXPECT_EQ(s["prefs"]["Music"], 1.0);
  EXPECT_TRUE(s["found_items"].is_array());
  EXPECT_EQ(s["player"]["position"].size(), 3u);
  EXPECT_TRUE(s["player"]["yaw"].is_number() && s["player"]["pitch"].is_number());
  const nlohmann::json& item = s["items"][0];
  EXPECT_EQ(item["id"], 0);
  EXPECT_TRUE(item["name"].is_string());
  EXPECT_EQ(item["state"], 0);
  EXPECT_EQ(item["position"].size(), 3u);
  EXPECT_EQ(item["active"], true);
  const nlohmann::json& ads = s["ads"];
  EXPECT_EQ(ads["initialized"], true);
  for (const char* k : {"iAdStatus", "rAdStatus", "riAdStatus", "smallBannerStatus", "small2ndBannerStatus",
                        "mediumBannerStatus"})
    EXPECT_TRUE(ads["statuses"][k].is_string()) << k;
  std::set<std::string> slots;
  for (const auto& b : ads["banners"]) {
    slots.insert(b["slot"].get<std::string>());
    EXPECT_TRUE(b["visible"].is_boolean() && b["position"].is_string());
  }
  EXPECT_EQ(slots, (std::set<std::string>{"small1", "small2", "medium"}));
  EXPECT_TRUE(ads["overlay"].is_null());

  // One entry per UI object; text, value and interactable where the kind has them.
  bool label = false, slider = false, button = false;
  for (const auto& u : s["ui"]) {
    ASSERT_TRUE(u["path"].is_string() && u["active"].is_boolean() && u["kind"].is_string());
    if (u["path"] == scenes::ui_path::kEnergyTxt) label = u["text"].is_string();
    if (u["path"] == scenes::ui_path::kEnergy) slider = u["value"] == 100.0;
    if (u["path"] == scenes::ui_path::kPauseBtn) button = u["interactable"] == true;
  }
  EXPECT_TRUE(label && slider && button);
}

}  // namespace
}  // namespace dd::test
