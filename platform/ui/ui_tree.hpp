#pragma once
// UI tree helpers for tools: describe any UI object (kind, text, value, interactable), list every object
// under a canvas with its path ("Canvas/Panel/Button"), and find an object by such a path. Snapshots,
// the scenario runner and the bot use them. Main thread only.
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui_element.hpp"

namespace dd {

class Canvas;
class Engine;
class SceneObject;

struct UiEntry {
  std::string path;     // object names from the canvas object down, joined by '/'
  bool active = false;  // active in the hierarchy
  UiInfo info;
  SceneObject* object = nullptr;
};

UiInfo describe_ui(const SceneObject& object);
// The canvas object and everything below it, depth first, inactive objects included. The objects a
// View3D shows are 3D content, not UI, and are left out.
std::vector<UiEntry> list_ui(const Canvas& canvas);
// Every root canvas of the active scene, then of the objects kept across loads.
std::vector<UiEntry> list_ui(Engine& engine);
// The object at a UI path (first match, inactive objects included), or nullptr.
SceneObject* find_ui(Engine& engine, std::string_view path);

// Canvases that are not inside another canvas: the active scene's, then those kept across loads.
std::vector<Canvas*> root_canvases(Engine& engine);
// Whether an object takes pointer input: a button, slider or scroll view, or an enabled image that is
// a raycast target (and so blocks the pointer from what lies below).
bool takes_pointer(const SceneObject& object);
// True for the inactive object a View3D keeps its 3D copy under.
bool is_view_stage(const SceneObject& object);

// The topmost active UI object under a screen pixel that takes pointer input (a button, slider or
// scroll view, or an image marked as a raycast target), or nullptr. Canvases stack by sort order,
// later siblings above earlier ones.
SceneObject* pick_ui(Engine& engine, const glm::vec2& pixel);

}  // namespace dd
