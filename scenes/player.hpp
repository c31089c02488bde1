#pragma once
// The player as the game scene builds it: a character with a first-person motor, the view with the
// camera, the item detector and the texture probe, the shovel held at the lower right of the view
// (swing animator, the five held models, ShowelParticle, sound) and the blade with the dig tool and
// its mud. The game scene and the tests that play the dig loop build it with this. Main thread only.
#include <glm/glm.hpp>
#include <vector>

class DigTool;
class ItemDetect;
class ShowelParticle;
class TextureDetector;
namespace dd {
class Animator;
class FirstPersonMotor;
class ParticleEffect;
class Scene;
class SceneObject;
class TerrainDigService;
class TerrainDigSettings;
}  // namespace dd

namespace scenes {

// The tag of everything the detector can name and grab.
inline constexpr const char* kItemTag = "Item";

struct Player {
  dd::SceneObject* object = nullptr;  // "Player"
  dd::FirstPersonMotor* motor = nullptr;
  dd::SceneObject* view = nullptr;  // "Player/View", the camera
  ItemDetect* detect = nullptr;     // on the view
  TextureDetector* probe = nullptr;
  dd::SceneObject* shovel_object = nullptr;
  dd::Animator* anim = nullptr;  // the swing; its "ThrowMud" event digs
  ShowelParticle* shovel = nullptr;
  std::vector<dd::SceneObject*> shovel_models;  // levels 1..5; the selected one is active
  DigTool* tool = nullptr;                      // at the blade, looking along the view
  dd::ParticleEffect* mud = nullptr;
};

// Builds the player standing at `position`. `service` and `terrain_settings` may be null (no voxel
// terrain); the dig tool then finds its service, or warns, when it starts.
Player build_player(dd::Scene& scene, glm::vec3 position, dd::TerrainDigService* service,
                    dd::TerrainDigSettings* terrain_settings);

// The item detector the player's view carries, set up to find tagged things on the interactable layer
// that no wall of earth hides.
ItemDetect* add_item_detect(dd::SceneObject* view);

}  // namespace scenes
