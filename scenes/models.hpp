#pragma once
// Models of the game's things built in code from primitives (lathe, extrusion, composition; no model
// files): buried treasure by kind, the five tools of the shop (the same model in the shop's preview
// and in the player's hand), the market stalls with their signs, and small props. Each is an object
// tree under `parent` with MeshFilter + MeshRenderer parts on instances of "Materials/Default";
// metal parts are glossy and metallic. Scene builders only; main thread.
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
// The same with a metal's material: glossy, tinted highlights.
dd::MeshRenderer* metal_part(dd::SceneObject* parent, const std::string& name, std::shared_ptr<dd::Mesh> mesh,
                             glm::vec4 colour, glm::vec3 local_position = glm::vec3(0.0f));
// The parts of a kind of treasure, added under `holder`, within the kind's size round the origin.
void add_item_parts(dd::SceneObject* holder, const ItemKind& kind);
// The tool of a shop level (1 Rusty Shovel ... 5 Diamond Drill) standing along +Y, grip up, the
// blade's tip at y = -0.6, added under `holder`.
void add_tool_parts(dd::SceneObject* holder, int level);
// The held tool of a level (1 = the starter): the shop's model lying along +Z, blade forward, its tip
// near the object's origin + (0, 0, 0.45).
dd::SceneObject* shovel_model(dd::SceneObject* parent, int level, const std::string& name);
// A market stall of `size` (its collider's box, centred on the holder) with posts, a striped awning
// in `colour` and white, and a sign reading `sign` over its front (local -Z).
void add_stall_parts(dd::SceneObject* holder, glm::vec3 size, glm::vec4 colour, const std::string& sign);

}  // namespace scenes
