#pragma once
// Models of the game's things built from primitive meshes (no model files): buried treasure by kind,
// the player's shovels by level, and small props. Each is an object tree under `parent` with
// MeshFilter + MeshRenderer parts using an instance of "Materials/Default" coloured through "_Color".
// Scene builders only; main thread.
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "scenes/game_content.hpp"

namespace dd {
class Mesh;
class MeshRenderer;
class SceneObject;
}  // namespace dd

namespace scenes {

// One coloured part: a child of `parent` showing `mesh`.
dd::MeshRenderer* model_part(dd::SceneObject* parent, const std::string& name, std::shared_ptr<dd::Mesh> mesh,
                             glm::vec4 colour, glm::vec3 local_position = glm::vec3(0.0f));
// The parts of a kind of treasure, added under `holder`.
void add_item_parts(dd::SceneObject* holder, const ItemKind& kind);
// The held shovel of a level (1 = the starter): a wooden handle and a blade whose size and metal
// grow with the level. The blade's tip is at the object's origin + (0, 0, 0.45).
dd::SceneObject* shovel_model(dd::SceneObject* parent, int level, const std::string& name);

}  // namespace scenes
