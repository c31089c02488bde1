#pragma once
// DigScene: a small game scene built in code for the dig loop's tests — a height terrain beside a
// voxel terrain, a player standing on the voxel ground with a view and the shovel (ShowelParticle with
// its Animator swing, mud, sound source), the dig tool at the blade and the texture probe on the view,
// plus the energy HUD and a coin wallet. Settings first, then load(); pointers are valid while that scene is
// loaded.
#include <memory>
#include <string>

#include "digging/dig_tool.hpp"
#include "digging/showel_particle.hpp"
#include "digging/texture_detector.hpp"
#include "frontend/sound_manager.hpp"
#include "platform/anim/animator.hpp"
#include "platform/anim/particle_effect.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip_synth.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/scene.hpp"
#include "platform/gfx/camera.hpp"
#include "platform/indicator/indicator_marker.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/first_person_motor.hpp"
#include "platform/terrain/height_terrain.hpp"
#include "platform/terrain/terrain_dig_service.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/slider.hpp"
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
  // Where the dig tool sits under the view (local), looking straight down.
  // Far enough ahead that a dig at the blade leaves the ground under the player alone.
  glm::vec3 blade_offset{0.0f, -1.3f, 1.2f};

  // ---- the loaded scene ----
  TerrainDigService* service = nullptr;
  HeightTerrain* plain = nullptr;
  SceneObject* player = nullptr;
  SceneObject* view = nullptr;
  ShowelParticle* shovel = nullptr;
  Animator* anim = nullptr;
  DigTool* tool = nullptr;
  TextureDetector* probe = nullptr;
  Slider* energy = nullptr;
  Label* energy_txt = nullptr;
  Label* energy_info = nullptr;
  IndicatorMarker* indicate = nullptr;
  SceneObject* dig_on = nullptr;
  SceneObject* sell_shop = nullptr;
  ParticleEffect* mud = nullptr;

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
    if (with_service) {
      auto* o = s.create("Terrain");
      auto* st = o->add_component<TerrainDigSettings>();
      st->chunks = chunks;
      st->material_type = material_type;
      service = o->add_component<TerrainDigService>();
    }

    player = s.create("Player");
    player->layer = layer::Player;
    player->transform().set_position(player_start);
    player->add_component<CharacterController>();
    auto* motor = player->add_component<FirstPersonMotor>();
    view = player->create_child("View");
    view->tag = "MainCamera";
    view->transform().set_local_position({0.0f, 1.6f, 0.0f});
    view->add_component<Camera>();
    motor->view = view;
    auto* probe_object = view->create_child("Probe");
    probe_object->transform().set_local_euler_angles({90.0f, 0.0f, 0.0f});
    probe = probe_object->add_component<TextureDetector>();

    auto* shovel_object = view->create_child("Shovel");
    anim = shovel_object->add_component<Animator>();
    add_swing(*anim, SwingSettings{});
    shovel = shovel_object->add_component<ShowelParticle>();
    auto* blade = shovel_object->create_child("Blade");
    blade->transform().set_local_position(blade_offset);
    blade->transform().set_local_euler_angles({90.0f, 0.0f, 0.0f});  // forward points down
    tool = blade->add_component<DigTool>();
    tool->InteractLayer = layer_bit(layer::Terrain);
    tool->size = 0.5f;  // what the shop applies from a fresh "DigRadius"
    mud = blade->add_component<ParticleEffect>();

    auto* hud = s.create("HUD");
    energy = hud->create_child("Energy")->add_component<Slider>();
    energy_txt = hud->create_child("EnergyTxt")->add_component<Label>();
    energy_info = hud->create_child("EnergyInfo")->add_component<Label>();
    energy_info->text = "Out of energy";
    dig_on = hud->create_child("DigOn");
    dig_on->set_active(false);
    sell_shop = hud->create_child("SellShop");
    sell_shop->set_active(false);
    auto* refill_point = s.create("Refill Point");
    refill_point->transform().set_position({2.0f, 4.0f, 2.0f});
    indicate = refill_point->add_component<IndicatorMarker>();
    indicate->set_enabled(false);

    shovel->_mud = mud;
    shovel->_anim = anim;
    shovel->_Dig = tool;
    shovel->SellShop = sell_shop;
    shovel->DigOn = dig_on;
    shovel->Energy = energy;
    shovel->EnergyTxt = energy_txt;
    shovel->EnergyInfo = energy_info;
    shovel->Indicate = indicate;
    shovel->source = shovel_object->add_component<AudioSource>();
    auto& clips = ClipLibrary::of(s.engine());
    shovel->clips = {clips.get("dig"), clips.get("refill")};
  }

  DigScene& load(TestEngine& te, const std::string& name = "runtime-scene") {
    te.load(name, [this](Scene& s) { build(s); });
    te->run_frame();  // the scene's start
    return *this;
  }

  // Puts the dig tool `gap` metres straight above the ground point below it.
  void hover_blade(float gap) {
    glm::vec3 p = tool->transform().position();
    tool->transform().set_position({p.x, ground_height + gap, p.z});
  }
};

}  // namespace dd::test
