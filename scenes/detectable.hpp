#pragma once
// The object layout every detectable thing shares, buried treasure and stalls alike: tagged, on the
// interactable layer, a box collider and a kinematic body on the object, and the model with its
// (switched off) outline as child 0, "Model". The game scene and the item tests build them with this.
// Main thread only.
#include <functional>
#include <glm/glm.hpp>
#include <string>

class DigItems;
namespace dd {
class SceneObject;
}  // namespace dd

namespace scenes {

// A detectable thing named `name` under `parent`, at `position` turned by `yaw` degrees, with a
// collider of `size`; `build_model` adds the model's parts under the model object.
DigItems* detectable(dd::SceneObject* parent, const std::string& name, glm::vec3 position, float yaw,
                     glm::vec3 size, const std::function<void(dd::SceneObject*)>& build_model);

}  // namespace scenes
