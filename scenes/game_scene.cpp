// The digging game "runtime-scene": the height terrain with the diggable voxel terrain in its middle
// (generated and meshed off the main thread while the loading screen shows), the player with the
// shovel, dig tool, item detector and texture probe on the view, the buried items with their
// registry, the stalls, and the HUD with every panel.
#include <algorithm>
#include <memory>
#include <string>

#include "ads/ad_timer.hpp"
#include "ads/ads_manager.hpp"
#include "ads/inter_ad_calling.hpp"
#include "coins/targets.hpp"
#include "digging/dig_tool.hpp"
#include "digging/showel_particle.hpp"
#include "digging/texture_detector.hpp"
#include "digging/tutorial.hpp"
#include "frontend/settings.hpp"
#include "items/dig_item_manager.hpp"
#include "items/dig_items.hpp"
#include "items/interact_call_event.hpp"
#include "items/item_detect.hpp"
#include "platform/anim/animator.hpp"
#include "platform/anim/particle_effect.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip_synth.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/layers.hpp"
#include "platform/gfx/camera.hpp"
#include "platform/gfx/material_library.hpp"
#include "platform/gfx/primitives.hpp"
#include "platform/indicator/indicator_marker.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/first_person_motor.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/terrain/height_terrain.hpp"
#include "platform/terrain/terrain_dig_service.hpp"
#include "platform/terrain/terrain_generator.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/slider.hpp"
#include "render/object_outline.hpp"
#include "scenes/build_list.hpp"
#include "scenes/cursor_keeper.hpp"
#include "scenes/game_content.hpp"
#include "scenes/models.hpp"
#include "scenes/start_hidden.hpp"
#include "scenes/ui_kit.hpp"
#include "state/pref_keys.hpp"

#if __has_include("scenes/sell_shop_panel.hpp")
#include "scenes/sell_shop_panel.hpp"
#define DD_HAVE_SELL_SHOP_PANEL 1
#endif

namespace scenes {

namespace {

constexpr const char* kItemTag = "Item";
const glm::vec4 kOutlineColour{1.0f, 0.86f, 0.25f, 1.0f};
// The thinnest a detectable thing's collider may be: a coin-thin box moves further in one physics step
// of a short fall than it is thick, and drops through the dug ground's triangles.
constexpr float kMinColliderThickness = 0.2f;

// The game's height terrain, generated once per process (it is the same every time) and shared by the
// load's worker, which generates the voxels from it, and the scene, which shows and collides with it.
const std::shared_ptr<const dd::HeightTerrainData>& game_height_data() {
  static const std::shared_ptr<const dd::HeightTerrainData> data =
      std::make_shared<const dd::HeightTerrainData>(dd::generate_game_height_terrain());
  return data;
}

// World height of the ground at a world x, z (before any digging).
float ground_at(glm::vec2 xz) {
  const dd::GameTerrainLayout layout = dd::game_terrain_layout();
  return layout.terrain_position.y +
         game_height_data()->height_at(xz.x - layout.terrain_position.x, xz.y - layout.terrain_position.z);
}

glm::vec3 on_ground(glm::vec2 xz, float above = 0.0f) {
  return {xz.x, ground_at(xz) + above, xz.y};
}

float largest(glm::vec3 v) {
  return std::max({v.x, v.y, v.z});
}

struct World {
  dd::TerrainDigService* service = nullptr;
  dd::TerrainDigSettings* terrain_settings = nullptr;
  dd::SceneObject* player = nullptr;
  dd::FirstPersonMotor* motor = nullptr;
  dd::SceneObject* view = nullptr;
  ShowelParticle* shovel = nullptr;
  dd::Animator* anim = nullptr;
  DigTool* tool = nullptr;
  ItemDetect* detect = nullptr;
  std::vector<dd::SceneObject*> shovel_models;
  std::vector<dd::Ref<DigItems>> items;
  dd::IndicatorMarker* sell_marker = nullptr;
  dd::IndicatorMarker* energy_marker = nullptr;
  dd::SceneObject* trader = nullptr;
  dd::SceneObject* pump = nullptr;
  dd::SceneObject* board = nullptr;
};

void build_terrain(dd::Scene& scene, World& w) {
  const dd::GameTerrainLayout layout = dd::game_terrain_layout();
  dd::SceneObject* plain = scene.create("Plain Terrain");
  plain->layer = dd::layer::Terrain;
  plain->transform().set_position(layout.terrain_position);
  auto* height = plain->add_component<dd::HeightTerrain>();
  height->data = game_height_data();
  height->hole_min = layout.hole_min();
  height->hole_max = layout.hole_max();

  dd::SceneObject* t = scene.create("Terrain");
  t->layer = dd::layer::Terrain;
  t->transform().set_position(layout.volume.origin);
  w.terrain_settings = t->add_component<dd::TerrainDigSettings>();
  w.terrain_settings->chunks = layout.volume.chunks;
  w.terrain_settings->voxel_size = layout.volume.voxel_size;
  w.terrain_settings->material_type = layout.volume.material_type;
  w.service = t->add_component<dd::TerrainDigService>();
  w.service->settings = w.terrain_settings;
  w.service->height_terrain = height;
  w.service->chunk_material = dd::MaterialLibrary::of(scene.engine()).load("Materials/Terrain");
}

void build_player(dd::Scene& scene, World& w) {
  dd::Engine& e = scene.engine();
  w.player = scene.create("Player");
  w.player->layer = dd::layer::Player;
  w.player->transform().set_position(on_ground(kSpawn, 0.05f));
  w.player->add_component<dd::CharacterController>();
  w.motor = w.player->add_component<dd::FirstPersonMotor>();
  w.motor->jump_speed = 6.0f;  // out of a hole about two metres deep
  w.view = w.player->create_child("View");
  w.view->tag = "MainCamera";
  w.view->transform().set_local_position({0.0f, 1.6f, 0.0f});
  auto* cam = w.view->add_component<dd::Camera>();
  cam->far_plane = 400.0f;
  w.motor->view = w.view;

  // The detector looks where the player looks; walls of earth hide what lies behind them.
  w.detect = w.view->add_component<ItemDetect>();
  w.detect->rayDistance = 3.0f;
  w.detect->interactLayers =
      dd::layer_mask({dd::layer::Default, dd::layer::Terrain, dd::layer::Interactable});
  w.detect->interactTag = kItemTag;

  dd::SceneObject* probe = w.view->create_child("Probe");
  probe->add_component<TextureDetector>()->terrainSettings = w.terrain_settings;

  // The shovel, held at the lower right of the view; its animator's swing calls ThrowMud.
  dd::SceneObject* shovel = w.view->create_child("Shovel");
  shovel->transform().set_local_position({0.32f, -0.36f, 0.55f});
  shovel->transform().set_local_euler_angles({18.0f, -8.0f, 0.0f});
  w.anim = shovel->add_component<dd::Animator>();
  dd::add_swing(*w.anim, dd::SwingSettings{});
  dd::SceneObject* models = shovel->create_child("Models");
  for (int level = 1; level <= 5; ++level) {
    dd::SceneObject* m = shovel_model(models, level, "Shovel " + std::to_string(level));
    m->set_active(level == Pref::get(dd::PreferenceStore::of(e), Pref::SelectedShovel));
    w.shovel_models.push_back(m);
  }
  w.shovel = shovel->add_component<ShowelParticle>();

  // The blade's reach: a ray along the view from just below the eyes.
  dd::SceneObject* blade = w.view->create_child("Blade");
  blade->transform().set_local_position({0.0f, -0.1f, 0.2f});
  w.tool = blade->add_component<DigTool>();
  w.tool->rayFar = 2.6f;
  w.tool->InteractLayer = dd::layer_bit(dd::layer::Terrain);
  w.tool->terrainRuntime = w.service;
  w.tool->size = 0.5f;
  auto* mud = blade->add_component<dd::ParticleEffect>();
  mud->direction = {0.0f, 1.0f, 1.0f};
  mud->burst = 40;

  w.shovel->_mud = mud;
  w.shovel->_anim = w.anim;
  w.shovel->_Dig = w.tool;
  w.shovel->source = shovel->add_component<dd::AudioSource>();
  auto& clips = dd::ClipLibrary::of(e);
  w.shovel->clips = {clips.get("dig"), clips.get("refill")};
}

// The object layout every detectable thing shares: tagged, on the interactable layer, a collider and
// a kinematic body on the object, and the model with its outline as child 0.
DigItems* detectable(dd::SceneObject* parent, const std::string& name, glm::vec3 position, float yaw,
                     glm::vec3 size, const std::function<void(dd::SceneObject*)>& build_model) {
  dd::SceneObject* o = parent->create_child(name);
  o->tag = kItemTag;
  o->layer = dd::layer::Interactable;
  o->transform().set_position(position);
  o->transform().set_local_euler_angles({0.0f, yaw, 0.0f});
  dd::SceneObject* holder = o->create_child("Model");
  holder->layer = dd::layer::Interactable;
  build_model(holder);
  auto* outline = holder->add_component<ObjectOutline>();
  outline->OutlineColor(kOutlineColour);
  outline->OutlineWidth(4.0f);
  outline->set_enabled(false);
  auto* box = o->add_component<dd::BoxCollider>();
  box->size = glm::max(size, glm::vec3(kMinColliderThickness));
  auto* body = o->add_component<dd::RigidBody>();
  body->set_mass(std::max(0.5f, 8.0f * size.x * size.y * size.z));
  body->set_is_kinematic(true);
  auto* item = o->add_component<DigItems>();
  item->ItemName = name;
  item->Outline = outline;
  item->terrainLayer = dd::layer_bit(dd::layer::Terrain);
  return item;
}

void build_items(dd::Scene& scene, World& w) {
  dd::SceneObject* root = scene.create("Items");
  const auto& kinds = item_kinds();
  int n = 0;
  for (const ItemPlacement& p : item_placements()) {
    const ItemKind& kind = kinds[static_cast<size_t>(p.kind)];
    const glm::vec3 at = on_ground(p.xz, -p.depth);
    DigItems* item = detectable(root, kind.name, at, 47.0f * static_cast<float>(n++), kind.size,
                                [&kind](dd::SceneObject* holder) { add_item_parts(holder, kind); });
    // Hidden until the dug surface reaches it; its collider comes on then.
    item->object().child(0)->set_active(false);
    item->get_component<dd::BoxCollider>()->set_enabled(false);
    // The ground must clear a hand's breadth around it before it comes loose.
    item->checkRadius = 0.5f * largest(kind.size) + 0.3f;
    w.items.emplace_back(item);
  }
}

// The stalls: things detected and grabbed like treasure whose grab runs their own action.
DigItems* stall(dd::SceneObject* root, const std::string& name, const std::string& sign, glm::vec2 xz,
                glm::vec4 colour, std::function<void()> action) {
  const glm::vec3 size{1.2f, 1.4f, 0.8f};
  DigItems* item = detectable(root, name, on_ground(xz, 0.7f), 180.0f, size,
                              [&](dd::SceneObject* holder) { add_stall_parts(holder, size, colour, sign); });
  item->isOtherItem = true;
  item->isGrabable = true;
  auto* call = item->object().add_component<InteractCallEvent>();
  call->interactEvent.add(std::move(action));
  dd::Ref<InteractCallEvent> c(call);
  item->OtherInteract.add([c] {
    if (c) c->InteractCall();
  });
  return item;
}

void build_stalls(dd::Scene& scene, World& w, std::function<void()> open_shop) {
  dd::SceneObject* root = scene.create("Stalls");
  dd::Ref<ShowelParticle> shovel(w.shovel);
  w.trader = &stall(root, "Trader", "TRADER", kTraderStall, {0.85f, 0.2f, 0.15f, 1.0f}, std::move(open_shop))
                  ->object();
  w.pump = &stall(root, "Energy Pump", "ENERGY", kEnergyPump, {0.2f, 0.45f, 0.85f, 1.0f}, [shovel] {
              if (shovel) shovel->FillEnergy();
            })->object();
  w.board = &stall(root, "Treasure Map", "MAP", kMapBoard, {0.2f, 0.6f, 0.3f, 1.0f}, [] {})->object();
  w.sell_marker = w.trader->add_component<dd::IndicatorMarker>();
  w.sell_marker->offset = {0.0f, 1.3f, 0.0f};
  w.sell_marker->set_enabled(false);
  w.energy_marker = w.pump->add_component<dd::IndicatorMarker>();
  w.energy_marker->offset = {0.0f, 1.3f, 0.0f};
  w.energy_marker->color = {0.4f, 0.7f, 1.0f, 1.0f};
  w.energy_marker->set_enabled(false);
}

void build_tutorial(dd::Scene& scene, World& w) {
  dd::SceneObject* point = scene.create("Dig Point");
  point->transform().set_position(on_ground(kDigPoint, 1.0f));
  auto* marker = point->add_component<dd::IndicatorMarker>();
  marker->color = {1.0f, 0.35f, 0.25f, 1.0f};
  dd::SceneObject* cross = scene.create("Cross");
  cross->transform().set_position(on_ground(kDigPoint, 0.03f));
  for (float yaw : {45.0f, -45.0f}) {
    dd::MeshRenderer* bar = model_part(cross, yaw > 0 ? "Bar A" : "Bar B",
                                       dd::make_cube({1.2f, 0.04f, 0.22f}), {0.85f, 0.12f, 0.1f, 1.0f});
    bar->object().transform().set_local_euler_angles({0.0f, yaw, 0.0f});
  }
  auto* tutorial = scene.create("Dig Tutorial")->add_component<Tutorial>();
  tutorial->DigPoint = marker;
  tutorial->Cross = cross;
  // Every dig asks the tutorial whether it happened at the marked spot.
  dd::Ref<Tutorial> t(tutorial);
  w.anim->bind("ThrowMud", *tutorial, [t] {
    if (t) t->Dig();
  });
}

// ---- the HUD ----

struct Hud {
  dd::SceneObject* canvas = nullptr;
  dd::SceneObject* sell_shop = nullptr;
  dd::SceneObject* pause = nullptr;
  dd::SceneObject* settings_panel = nullptr;
  dd::SceneObject* ad_break = nullptr;
};

dd::SceneObject* coin_counter(dd::SceneObject* ui) {
  // The number is the counter's first label; flying coins land on its second child.
  dd::SceneObject* c = rect(ui, "Coins", {{1.0f, 0.0f}, {-130, 40}, {220, 54}});
  c->add_component<dd::Image>()->color = glm::vec4(0.0f, 0.0f, 0.0f, 0.45f);
  label(c, "Number",
        std::to_string(Pref::get(dd::PreferenceStore::of(ui->scene().engine()), Pref::CoinCounter)),
        {{0.5f, 0.5f}, {22, 0}, {160, 50}}, 32.0f, dd::TextAlign::Right)
      ->bold = true;
  rect(c, "Landing", {{0.0f, 0.5f}, {28, 0}, {40, 40}});
  image(c, "Icon", {{0.0f, 0.5f}, {28, 0}, {36, 36}}, {1.0f, 0.82f, 0.2f, 1.0f}, "Coin");
  return c;
}

void build_hud(dd::Scene& scene, World& w, Hud& h, Settings* settings, DigItemManager* registry,
               AdTimer* ad_timer) {
  dd::Engine& e = scene.engine();
  h.canvas = canvas(scene, "Canvas");
  dd::SceneObject* ui = h.canvas;
  dd::Ref<ShowelParticle> shovel(w.shovel);
  dd::Ref<Settings> set(settings);

  image(ui, "Crosshair", {{0.5f, 0.5f}, {0, 0}, {8, 8}}, {1.0f, 1.0f, 1.0f, 0.8f}, "Circle")->raycast_target =
      false;

  // Energy, top left.
  label(ui, "Energy Label", "ENERGY", {{0.0f, 0.0f}, {90, 26}, {160, 30}}, 22.0f, dd::TextAlign::Left);
  dd::Slider* energy = slider(ui, "Energy", {{0.0f, 0.0f}, {180, 58}, {320, 26}}, 0.0f, 100.0f, 100.0f);
  energy->interactable = false;
  energy->show_handle = false;
  energy->fill_color = {0.95f, 0.75f, 0.15f, 1.0f};
  dd::Label* energy_txt = label(ui, "EnergyTxt", "100 / 100", {{0.0f, 0.0f}, {180, 58}, {320, 26}}, 20.0f);
  dd::Label* energy_info = label(ui, "EnergyInfo", "Out of energy! Refill at the pump or press R (10 coins).",
                                 {{0.5f, 0.3f}, {0, 0}, {900, 40}}, 28.0f);
  energy_info->color = {1.0f, 0.5f, 0.4f, 1.0f};
  energy_info->object().set_active(false);
  button(
      ui, "RefillBtn", "+ ENERGY 10c", {{0.0f, 0.0f}, {100, 100}, {160, 40}},
      [shovel] {
        if (shovel) shovel->FillEnergy();
      },
      dd::Key::R);
  button(ui, "RefillAdBtn", "+ ENERGY (AD)", {{0.0f, 0.0f}, {270, 100}, {160, 40}}, [shovel] {
    if (shovel) shovel->FillEnergyAd();
  });

  // Bag, below the energy.
  label(ui, "Bag Label", "BAG", {{0.0f, 0.0f}, {90, 140}, {160, 30}}, 22.0f, dd::TextAlign::Left);
  dd::Slider* bag = slider(ui, "BagBar", {{0.0f, 0.0f}, {180, 170}, {320, 22}}, 0.0f, 5.0f, 0.0f);
  bag->interactable = false;
  bag->show_handle = false;
  bag->fill_color = {0.45f, 0.8f, 0.4f, 1.0f};
  dd::Label* bag_info = label(ui, "BagInfo", "0 / 5", {{0.0f, 0.0f}, {180, 170}, {320, 22}}, 18.0f);

  dd::SceneObject* coins = coin_counter(ui);
  auto* targets = scene.create("Targets")->add_component<Targets>();
  targets->Text_Targets.emplace_back(coins);

  // Dig mode, bottom right.
  button(
      ui, "DigBtn", "DIG (F)", {{1.0f, 1.0f}, {-110, -60}, {180, 70}},
      [shovel] {
        if (shovel) shovel->ToggleDig();
      },
      dd::Key::F);
  dd::SceneObject* dig_on = rect(ui, "DigOn", {{1.0f, 1.0f}, {-110, -115}, {180, 30}});
  dig_on->add_component<dd::Image>()->color = glm::vec4(0.2f, 0.7f, 0.25f, 0.85f);
  label(dig_on, "Text", "DIG MODE ON", {{0.5f, 0.5f}, {0, 0}, {180, 30}}, 18.0f)->bold = true;
  dig_on->set_active(false);

  // What the detector finds, centre.
  dd::Label* name = label(ui, "ItemName", "", {{0.5f, 0.58f}, {0, 0}, {600, 40}}, 30.0f);
  name->bold = true;
  name->object().set_active(false);
  dd::Button* grab = button(ui, "GrabButton", "GRAB (E)", {{0.5f, 0.66f}, {0, 0}, {200, 56}},
                            [&e] { dd::Input::of(e).press_button("Interact"); });
  grab->object().set_active(false);
  dd::Label* inform =
      label(ui, "Inform", ItemDetect::kBagFullText, {{0.5f, 0.74f}, {0, 0}, {900, 40}}, 26.0f);
  inform->color = {1.0f, 0.5f, 0.4f, 1.0f};
  inform->object().set_active(false);

  // Bottom left: sell and shop, hint.
  dd::Button* hint = button(
      ui, "HintBtn", "HINT (H)", {{0.0f, 1.0f}, {290, -60}, {160, 56}},
      [r = dd::Ref<DigItemManager>(registry)] {
        if (r) r->ViewItems();
      },
      dd::Key::H);
  dd::SceneObject* timer = rect(ui, "HintTimer", {{0.5f, 0.0f}, {0, 40}, {360, 40}});
  timer->add_component<dd::Image>()->color = glm::vec4(0.0f, 0.0f, 0.0f, 0.5f);
  dd::Label* timer_txt = label(timer, "TimerTxt", "", {{0.5f, 0.5f}, {0, 0}, {360, 40}}, 24.0f);
  timer->set_active(false);
  // The pause button toggles: Escape opens the pause panel and closes whichever panel is open.
  button(
      ui, "PauseBtn", "II", {{1.0f, 0.0f}, {-40, 100}, {56, 56}},
      [set] {
        if (!set) return;
        if (set->open_panel())
          set->ClosePanel(false);
        else
          set->OpenPanel(0);
      },
      dd::Key::Escape);

  w.detect->GrabButton = &grab->object();
  w.detect->Name_Display = name;
  w.detect->Inform = inform;
  w.detect->BagBar = bag;
  w.detect->BagInfo = bag_info;

  w.shovel->DigOn = dig_on;
  w.shovel->Energy = energy;
  w.shovel->EnergyTxt = energy_txt;
  w.shovel->EnergyInfo = energy_info;
  w.shovel->Indicate = w.energy_marker;

  registry->TimerTxt = timer_txt;
  registry->TimerTxtparent = timer;
  registry->ViewBtn = hint;

  // The sell-and-shop panel; it starts active so the shop and the sell panel start with the scene.
#ifdef DD_HAVE_SELL_SHOP_PANEL
  SellShopRefs refs;
  refs.detect = w.detect;
  refs.shovel = w.shovel;
  refs.dig = w.tool;
  refs.sell_marker = w.sell_marker;
  refs.shovel_models = w.shovel_models;
  h.sell_shop = build_sell_shop_panel(ui, refs).root;
#else
  h.sell_shop = panel(ui, "SellShop", kPanelColour, 60);
  label(h.sell_shop, "Heading", "SELL & SHOP", {{0.5f, 0.1f}, {0, 0}, {600, 60}}, 44.0f);
  button(h.sell_shop, "Close", "CLOSE", {{0.5f, 0.9f}, {0, 0}, {220, 56}}, [shovel] {
    if (shovel) shovel->SellShopPanel(false);
  });
#endif
  w.shovel->SellShop = h.sell_shop;
  dd::Ref<dd::SceneObject> shop_ref(h.sell_shop);
  button(
      ui, "ShopBtn", "SELL & SHOP (TAB)", {{0.0f, 1.0f}, {110, -60}, {190, 56}},
      [shovel, shop_ref] {
        if (shovel && shop_ref) shovel->SellShopPanel(!shop_ref->active_self());
      },
      dd::Key::Tab);

  // Pause (panel 0) and settings (panel 1).
  h.pause = panel(ui, "Pause Panel", kPanelColour, 0);
  label(h.pause, "Heading", "PAUSED", {{0.5f, 0.2f}, {0, 0}, {600, 70}}, 56.0f)->bold = true;
  button(h.pause, "Resume", "RESUME", {{0.5f, 0.4f}, {0, 0}, {300, 64}}, [set] {
    if (set) set->ClosePanel(false);
  });
  button(h.pause, "Settings", "SETTINGS", {{0.5f, 0.52f}, {0, 0}, {300, 64}}, [set] {
    if (set) set->OpenPanel(1);
  });
  button(h.pause, "Main Menu", "MAIN MENU", {{0.5f, 0.64f}, {0, 0}, {300, 64}}, [set] {
    if (set) set->MainMenuExit();
  });
  h.pause->set_active(false);

  h.settings_panel = panel(ui, "Settings Panel", kPanelColour, 0);
  label(h.settings_panel, "Heading", "SETTINGS", {{0.5f, 0.15f}, {0, 0}, {600, 60}}, 48.0f);
  label(h.settings_panel, "Music Label", "Music", {{0.5f, 0.35f}, {-220, 0}, {200, 40}}, 28.0f,
        dd::TextAlign::Left);
  settings->musicSlider = slider(h.settings_panel, "Music", {{0.5f, 0.35f}, {80, 0}, {360, 30}});
  label(h.settings_panel, "Sound Label", "Sound", {{0.5f, 0.5f}, {-220, 0}, {200, 40}}, 28.0f,
        dd::TextAlign::Left);
  settings->volumeSlider = slider(h.settings_panel, "Sound", {{0.5f, 0.5f}, {80, 0}, {360, 30}});
  button(h.settings_panel, "Back", "BACK", {{0.5f, 0.75f}, {0, 0}, {220, 56}}, [set] {
    if (set) set->OpenPanel(0);
  });
  h.settings_panel->set_active(false);
  settings->Panel = {dd::Ref<dd::SceneObject>(h.pause), dd::Ref<dd::SceneObject>(h.settings_panel)};
  settings->terrainRuntime = w.service;

  // The ad break: a popup every few minutes of play.
  h.ad_break = panel(ui, "AdBreak", glm::vec4(0.0f, 0.0f, 0.0f, 0.7f), 0);
  dd::SceneObject* box = rect(h.ad_break, "Box", {{0.5f, 0.45f}, {0, 0}, {620, 300}});
  box->add_component<dd::Image>()->color = kPanelColour;
  label(box, "Heading", "TIME FOR A BREAK!", {{0.5f, 0.2f}, {0, 0}, {560, 60}}, 40.0f)->bold = true;
  label(box, "Text", "Continue and collect 10 coins.", {{0.5f, 0.48f}, {0, 0}, {560, 40}}, 26.0f);
  dd::Ref<AdTimer> timer_ref(ad_timer);
  button(
      box, "Continue", "CONTINUE +10", {{0.5f, 0.78f}, {0, 0}, {280, 60}},
      [timer_ref] {
        if (timer_ref) timer_ref->ClickContinue();
      },
      dd::Key::Enter);
  h.ad_break->set_active(false);
  ad_timer->LevelPopup = h.ad_break;
}

void build_game_scene(dd::Scene& scene) {
  dd::Engine& e = scene.engine();
  ensure_persistent_services(scene);
  auto& input = dd::Input::of(e);
  input.bind_key(dd::Key::E, "Interact");

  World w;
  build_terrain(scene, w);
  build_player(scene, w);
  build_items(scene, w);
  dd::Ref<ShowelParticle> shovel(w.shovel);
  build_stalls(scene, w, [shovel] {
    if (shovel) shovel->SellShopPanel(true);
  });
  build_tutorial(scene, w);

  // The registry restores the items' stored phases when it is created, after the items.
  dd::SceneObject* reg_obj = scene.create("DigItemManager");
  auto* registry = reg_obj->add_component<DigItemManager>();
  registry->_items = w.items;
  w.board->get_component<DigItems>()->OtherInteract.add([r = dd::Ref<DigItemManager>(registry)] {
    if (r) r->ViewItems();
  });

  auto* settings = scene.create("GameSettings")->add_component<Settings>();
  auto* ad_timer = scene.create("AdTimer")->add_component<AdTimer>();
  ad_timer->timer = 180.0f;
  Hud h;
  build_hud(scene, w, h, settings, registry, ad_timer);

  // The shop's start-up waits a moment before it opens its first tab, so the panel hides after that.
  // Only the panel goes: the player never opened it, so its close (a click, the banner swap and an
  // interstitial) would greet every arrival in the game with an ad.
  dd::Ref<dd::SceneObject> sell_shop(h.sell_shop);
  scene.create("SellShop Start")->add_component<StartHidden>()->hide = [sell_shop] {
    if (sell_shop) sell_shop->set_active(false);
  };

  auto* keeper = scene.create("CursorKeeper")->add_component<CursorKeeper>();
  keeper->motor = dd::Ref<dd::Component>(w.motor);
  for (dd::SceneObject* s : {h.sell_shop, h.pause, h.settings_panel, h.ad_break})
    keeper->screens.emplace_back(s);
  if (AdsManager::Instance && AdsManager::Instance->Fake_load) {
    for (dd::SceneObject* o :
         {AdsManager::Instance->Fake_load->Loading.get(), AdsManager::Instance->Fake_load->FakeLoading.get()})
      if (o) keeper->screens.emplace_back(o);
  }
}

}  // namespace

void add_game_scene(dd::Engine& engine) {
  engine.scenes().add({kGame, build_game_scene, [](dd::LoadProgress& progress) -> std::any {
                         const dd::GameTerrainLayout layout = dd::game_terrain_layout();
                         dd::TerrainSource source{game_height_data(), layout.terrain_position, 0.0f};
                         return dd::prepare_terrain(layout.volume, source, progress);
                       }});
}

}  // namespace scenes
