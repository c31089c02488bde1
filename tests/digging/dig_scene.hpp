#pragma once
// DigScene: a small game scene for the dig loop's tests: a height terrain beside a voxel terrain, the
// game's own player (scenes::build_player) standing on the voxel ground, the game's energy and dig-mode
// HUD, a refill point's marker and a coin wallet. Settings first, then load(); pointers are valid while
// that scene is loaded.
#include <memory>
#include <optional>
#include <string>

#include "digging/dig_tool.hpp"
#include "digging/showel_particle.hpp"
#include "frontend/sound_manager.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/scene.hpp"
#include "platform/indicator/indicator_marker.hpp"
#include "platform/terrain/height_terrain.hpp"
#include "platform/terrain/terrain_dig_service.hpp"
#include "scenes/hud.hpp"
#include "scenes/player.hpp"
#include "scenes/ui_kit.hpp"
#include "scenes/ui_paths.hpp"
#include "tests/coins/coin_fixture.hpp"
#include "tests/support/test_engine.hpp"

namespace dd::test {

// Flat ground `height` metres up over `size`, with the alphamap weights `layers` per sample, so the
// voxel terrain generated from it is flat too.
inline std::shared_ptr<HeightTerrainData> flat_height_terrain(glm::vec3 size, float height, int layers,
                                                              int alphamap = 4) {
  auto d = std::make_shared<HeightTerrainData>();
  d->size = size;
  d->heightmap_resolution = 5;
  d->heights.assign(25, height / size.y);
  d->alphamap_width = d->alphamap_height = alphamap;
  for (int l = 0; l < layers; ++l) d->layers.push_back({"layer" + std::to_string(l)});
  d->alphamap.assign(static_cast<size_t>(alphamap * alphamap * layers), 0.0f);
  for (int s = 0; s < alphamap * alphamap; ++s) d->alphamap[static_cast<size_t>(s * layers)] = 1.0f;
  return d;
}

struct DigScene {
  // ---- settings ----
  bool with_service = true;
  glm::ivec3 chunks{1, 1, 1};  // 8 m cubes at the default voxel size
  int material_type = 0;
  float ground_height = 4.0f;  // world height of the flat ground
  // The plain terrain west of the voxel terrain (it ends where the voxel terrain starts, at x = 0).
  std::shared_ptr<const HeightTerrainData> height = flat_height_terrain({16.0f, 16.0f, 16.0f}, 4.0f, 4);
  glm::vec3 player_start{4.0f, 4.0f, 4.0f};
  // The dig tool's reach. Shorter than the game's, so that one swing digs the ground under a hovering
  // blade out of reach and a test can count the swings.
  float reach = 0.5f;
  // Where hover_blade holds the blade by default: ahead of the player, far enough that a dig there
  // leaves the ground under the player alone.
  glm::vec2 dig_spot{4.0f, 5.2f};
  // A stand-in "SellShop" panel for the shovel to open and close; off where a test builds the real one.
  bool sell_shop_stand_in = true;

  // ---- the loaded scene ----
  TerrainDigService* service = nullptr;
  HeightTerrain* plain = nullptr;
  scenes::Player player;
  SceneObject* view = nullptr;
  ShowelParticle* shovel = nullptr;
  Animator* anim = nullptr;
  DigTool* tool = nullptr;
  SceneObject* ui = nullptr;  // the HUD's canvas
  Slider* energy = nullptr;
  Label* energy_txt = nullptr;
  Label* energy_info = nullptr;
  IndicatorMarker* indicate = nullptr;
  SceneObject* dig_on = nullptr;
  SceneObject* sell_shop = nullptr;

  void build(Scene& s) {
    BuildCoinScene(s, 1);
    auto* sound = s.create("SoundManager");
    auto* manager = sound->add_component<SoundManager>();
    manager->musicSource = sound->add_component<AudioSource>();
    manager->btnClickSource = manager->musicSource;

    if (height) {
      auto* o = s.create("Plain Terrain");
      o->layer = layer::Terrain;
      o->transform().set_position({-height->size.x, 0.0f, 0.0f});
      plain = o->add_component<HeightTerrain>();
      plain->data = height;
    }
    TerrainDigSettings* terrain_settings = nullptr;
    if (with_service) {
      auto* o = s.create("Terrain");
      terrain_settings = o->add_component<TerrainDigSettings>();
      terrain_settings->chunks = chunks;
      terrain_settings->material_type = material_type;
      service = o->add_component<TerrainDigService>();
    }

    player = scenes::build_player(s, player_start, service, terrain_settings);
    view = player.view;
    shovel = player.shovel;
    anim = player.anim;
    tool = player.tool;
    tool->rayFar = reach;

    ui = scenes::canvas(s, scenes::ui_path::kCanvas);
    const scenes::EnergyHud hud = scenes::build_energy_hud(ui, shovel);
    energy = hud.energy;
    energy_txt = hud.text;
    energy_info = hud.info;
    dig_on = scenes::build_dig_mode(ui, shovel);
    if (sell_shop_stand_in) {
      sell_shop = ui->create_child(scenes::ui_path::ui_name(scenes::ui_path::kSellShop));
      sell_shop->set_active(false);
      shovel->SellShop = sell_shop;
    }
    auto* refill_point = s.create("Refill Point");
    refill_point->transform().set_position({2.0f, 4.0f, 2.0f});
    indicate = refill_point->add_component<IndicatorMarker>();
    indicate->set_enabled(false);
    shovel->Indicate = indicate;
  }

  DigScene& load(TestEngine& te, const std::string& name = "runtime-scene") {
    te.load(name, [this](Scene& s) { build(s); });
    te->run_frame();  // the scene's start
    return *this;
  }

  // Holds the dig tool `gap` metres straight above the ground at `xz` (the dig spot unless given),
  // looking straight down.
  void hover_blade(float gap, std::optional<glm::vec2> xz = std::nullopt) {
    const glm::vec2 at = xz.value_or(dig_spot);
    tool->transform().set_position({at.x, ground_height + gap, at.y});
    tool->transform().set_euler_angles({90.0f, 0.0f, 0.0f});
  }
};

}  // namespace dd::test
