/*
 * Assembles the player as one object tree and returns pointers to its parts. The body carries the
 * character controller, the motor and the footsteps; a child at eye height carries the camera and
 * the detector. The probe, the shovel and the blade hang under that child, so they follow the
 * look. The last blocks link the parts by pointer: the ShowelParticle gets the animator, the dig
 * tool, the mud and the sounds, so these have to exist first.
 */
#include "scenes/player.hpp"

#include <string>

#include "digging/dig_tool.hpp"
#include "digging/showel_particle.hpp"
#include "digging/texture_detector.hpp"
#include "frontend/footsteps.hpp"
#include "items/item_detect.hpp"
#include "platform/anim/animator.hpp"
#include "platform/anim/particle_effect.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip_synth.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/scene.hpp"
#include "platform/gfx/camera.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/first_person_motor.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/terrain/terrain_dig_service.hpp"
#include "scenes/models.hpp"
#include "state/pref_keys.hpp"

namespace scenes {

ItemDetect* add_item_detect(dd::SceneObject* view) {
  auto* detect = view->add_component<ItemDetect>();
  detect->rayDistance = 3.0f;
  // Terrain is in the mask to stop the ray, not to be picked: the tag below decides what counts as
  // an item. Without that bit, things buried in the ground could be found through it.
  detect->interactLayers = dd::layer_mask({dd::layer::Default, dd::layer::Terrain, dd::layer::Interactable});
  detect->interactTag = kItemTag;
  return detect;
}

Player build_player(dd::Scene& scene, glm::vec3 position, dd::TerrainDigService* service,
                    dd::TerrainDigSettings* terrain_settings) {
  dd::Engine& e = scene.engine();
  Player p;
  p.object = scene.create("Player");
  p.object->layer = dd::layer::Player;
  p.object->transform().set_position(position);
  p.object->add_component<dd::CharacterController>();
  p.motor = p.object->add_component<dd::FirstPersonMotor>();
  p.motor->jump_speed = 6.0f;  // out of a hole about two metres deep
  p.view = p.object->create_child("View");
  p.view->tag = "MainCamera";
  // Measured from the object's origin, the point the player stands on. Offsets of the view's
  // children start from here, not from the feet.
  p.view->transform().set_local_position({0.0f, 1.6f, 0.0f});
  auto* cam = p.view->add_component<dd::Camera>();
  cam->far_plane = 400.0f;
  p.motor->view = p.view;

  // The detector looks where the player looks; walls of earth hide what lies behind them.
  p.detect = add_item_detect(p.view);

  dd::SceneObject* probe = p.view->create_child("Probe");
  p.probe = probe->add_component<TextureDetector>();
  p.probe->terrainSettings = terrain_settings;

  // The shovel, held at the lower right of the view; its animator's swing calls ThrowMud.
  p.shovel_object = p.view->create_child("Shovel");
  p.shovel_object->transform().set_local_position({0.32f, -0.36f, 0.55f});
  p.shovel_object->transform().set_local_euler_angles({18.0f, -8.0f, 0.0f});
  p.anim = p.shovel_object->add_component<dd::Animator>();
  dd::add_swing(*p.anim, dd::SwingSettings{});
  // The five models share one parent under the animated object, so the same swing serves whichever
  // level is shown.
  dd::SceneObject* models = p.shovel_object->create_child("Models");
  for (int level = 1; level <= 5; ++level) {
    dd::SceneObject* m = shovel_model(models, level, "Shovel " + std::to_string(level));
    // Only the model whose level equals the stored choice is active. A stored value outside 1 to 5
    // would leave the hand empty. Level n ends up at index n - 1 of shovel_models.
    m->set_active(level == Pref::get(dd::PreferenceStore::of(e), Pref::SelectedShovel));
    p.shovel_models.push_back(m);
  }
  p.shovel = p.shovel_object->add_component<ShowelParticle>();

  // The blade's reach: a ray along the view from just below the eyes.
  dd::SceneObject* blade = p.view->create_child("Blade");
  // A child of the view, not of the shovel, so the swing does not move the ray. It starts 1.5
  // above the feet (1.6 - 0.1) and 0.2 ahead of the eyes; with a reach of 2.6 it ends about 2.8
  // ahead, a little short of the detector's 3.0.
  blade->transform().set_local_position({0.0f, -0.1f, 0.2f});
  p.tool = blade->add_component<DigTool>();
  p.tool->rayFar = 2.6f;
  p.tool->InteractLayer = dd::layer_bit(dd::layer::Terrain);
  p.tool->terrainRuntime = service;
  p.tool->size = 0.5f;
  p.mud = blade->add_component<dd::ParticleEffect>();
  p.mud->direction = {0.0f, 1.0f, 1.0f};
  p.mud->burst = 40;

  p.shovel->_mud = p.mud;
  p.shovel->_anim = p.anim;
  p.shovel->_Dig = p.tool;
  p.shovel->source = p.shovel_object->add_component<dd::AudioSource>();
  auto& clips = dd::ClipLibrary::of(e);
  p.shovel->clips = {clips.get("dig"), clips.get("refill")};
  p.shovel->digVariants = {clips.get("dig_2"), clips.get("dig_3")};

  // Steps on the ground the player walks, from the feet.
  auto* steps = p.object->add_component<Footsteps>();
  steps->clips = clips.family("step");
  steps->source = p.object->create_child("Feet")->add_component<dd::AudioSource>();
  return p;
}

}  // namespace scenes
