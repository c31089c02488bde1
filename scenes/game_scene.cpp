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
#include "digging/showel_particle.hpp"
#include "digging/tutorial.hpp"
#include "frontend/ambience.hpp"
#include "frontend/settings.hpp"
#include "items/dig_item_manager.hpp"
#include "items/dig_items.hpp"
#include "items/interact_call_event.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip_synth.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/layers.hpp"
#include "platform/gfx/material_library.hpp"
#include "platform/gfx/primitives.hpp"
#include "platform/gfx/renderer.hpp"
#include "platform/indicator/indicator_marker.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/first_person_motor.hpp"
#include "platform/terrain/height_terrain.hpp"
#include "platform/terrain/terrain_dig_service.hpp"
#include "platform/terrain/terrain_generator.hpp"
#include "platform/ui/ui_rect.hpp"
#include "scenes/build_list.hpp"
#include "scenes/cursor_keeper.hpp"
#include "scenes/detectable.hpp"
#include "scenes/game_content.hpp"
#include "scenes/game_world.hpp"
#include "scenes/hud.hpp"
#include "scenes/models.hpp"
#include "scenes/player.hpp"
#include "scenes/props.hpp"
#include "scenes/start_hidden.hpp"

namespace scenes {

namespace {

float largest(glm::vec3 v) {
  return std::max({v.x, v.y, v.z});
}

struct World {
  dd::TerrainDigService* service = nullptr;
  dd::TerrainDigSettings* terrain_settings = nullptr;
  Player player;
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
  build_props(scene, *game_height_data(), layout.terrain_position, layout.hole_min(), layout.hole_max());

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
  dd::Ref<ShowelParticle> shovel(w.player.shovel);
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
  w.player.anim->bind("ThrowMud", *tutorial, [t] {
    if (t) t->Dig();
  });
}

void build_game_scene(dd::Scene& scene) {
  dd::Engine& e = scene.engine();
  ensure_persistent_services(scene);
  auto& input = dd::Input::of(e);
  input.bind_key(dd::Key::E, "Interact");

  World w;
  build_terrain(scene, w);
  w.player = build_player(scene, on_ground(kSpawn, 0.05f), w.service, w.terrain_settings);
  build_items(scene, w);
  dd::Ref<ShowelParticle> shovel(w.player.shovel);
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
  const Hud h = build_hud(scene, {.player = &w.player,
                                  .service = w.service,
                                  .energy_marker = w.energy_marker,
                                  .sell_marker = w.sell_marker,
                                  .settings = settings,
                                  .registry = registry,
                                  .ad_timer = ad_timer});

  // The shop's start-up waits a moment before it opens its first tab, so the panel hides after that.
  // Only the panel goes: the player never opened it, so its close (a click, the banner swap and an
  // interstitial) would greet every arrival in the game with an ad.
  // It is never drawn meanwhile, from the first frame on.
  dd::Ref<dd::SceneObject> sell_shop(h.sell_shop);
  dd::Ref<dd::UiRect> veil(h.sell_shop ? h.sell_shop->get_component<dd::UiRect>() : nullptr);
  if (veil) veil->hidden = true;
  scene.create("SellShop Start")->add_component<StartHidden>()->hide = [sell_shop, veil] {
    if (sell_shop) sell_shop->set_active(false);
    if (veil) veil->hidden = false;
  };

  // The open air: wind all the time, birds now and then.
  dd::SceneObject* air = scene.create("Ambience");
  auto* ambience = air->add_component<Ambience>();
  auto& clips = dd::ClipLibrary::of(e);
  ambience->wind = clips.get("wind");
  ambience->birds = clips.family("bird");
  ambience->windSource = air->create_child("Wind")->add_component<dd::AudioSource>();
  ambience->birdSource = air->create_child("Birds")->add_component<dd::AudioSource>();

  auto* keeper = scene.create("CursorKeeper")->add_component<CursorKeeper>();
  keeper->motor = dd::Ref<dd::Component>(w.player.motor);
  for (dd::SceneObject* s : h.screens()) keeper->screens.emplace_back(s);
  if (AdsManager::Instance && AdsManager::Instance->Fake_load) {
    for (dd::SceneObject* o :
         {AdsManager::Instance->Fake_load->Loading.get(), AdsManager::Instance->Fake_load->FakeLoading.get()})
      if (o) keeper->screens.emplace_back(o);
  }
}

}  // namespace

void add_game_scene(dd::Engine& engine) {
  // The dug chunks are read from the store as the load starts, so the preparation meshes the ground
  // as it was left, off the main thread.
  auto plan = [](dd::Engine& e) -> dd::SceneEntry::Prepare {
    auto stored = std::make_shared<dd::StoredChunks>(dd::TerrainDigService::stored_chunks(e));
    return [stored](dd::LoadProgress& progress) -> std::any {
      const dd::GameTerrainLayout layout = dd::game_terrain_layout();
      dd::TerrainSource source{game_height_data(), layout.terrain_position, 0.0f};
      return dd::prepare_terrain(layout.volume, source, progress, std::move(*stored));
    };
  };
  engine.scenes().add({kGame, build_game_scene, nullptr, plan});
}

}  // namespace scenes
