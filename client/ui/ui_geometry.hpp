#pragma once
// The window's UI geometry, kept free of ImGui so that it runs (and is tested) headless: the flattened
// draw list of every canvas (sort order, inactive objects skipped, scroll views clipping their
// content), the pointer hit test over that same list, image fills, banner placement, the layout of the
// full-screen ad and consent panels, and the indicator arrow. All positions are screen pixels with the
// origin top-left, y down. Free functions over the platform data model; main thread only.
#include <array>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/adnet/ad_network.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/ui_rect.hpp"

namespace dd {
class Engine;
}  // namespace dd

namespace dd::client {

std::optional<Rect> intersect(const Rect& a, const Rect& b);

// One UI object as the window draws it, in draw order (later entries lie above earlier ones).
struct UiNode {
  SceneObject* object = nullptr;
  Rect rect;                 // screen pixels
  std::optional<Rect> clip;  // the viewports of the scroll views around it; none: unclipped
  float scale = 1.0f;        // the canvas's screen pixels per canvas unit (font sizes)
};

// Every active object under the active root canvases, canvases in increasing sort order (ties in scene
// order), each tree depth first with later siblings above earlier ones. Objects hidden entirely by a
// scroll view's viewport are left out; a View3D's stage is 3D content and not listed.
std::vector<UiNode> collect_ui(Engine& engine);

// The topmost node under `pixel` that takes pointer input (inside its clip), or nullptr.
SceneObject* hit_test(const std::vector<UiNode>& nodes, const glm::vec2& pixel);

// The nearest object from `object` up to its canvas that carries a T (a click on a button's icon or
// label belongs to the button), or nullptr.
template <class T>
T* handler_of(SceneObject* object) {
  for (SceneObject* o = object; o; o = o->parent()) {
    if (T* t = o->get_component<T>()) return t;
    if (o->get_component<Canvas>()) break;
  }
  return nullptr;
}

// The part of `r` a horizontally or vertically filled image shows.
Rect linear_fill_rect(const Rect& r, FillMethod method, int origin, float amount);

// The outline of a radially filled image as a fan around the centre of `r`: points on the rectangle's
// edge (or, with `ellipse`, on the inscribed ellipse) from the start angle through the swept angle,
// corners included. Origin 0 starts at the top, 1 right, 2 bottom, 3 left. Empty when nothing shows.
std::vector<glm::vec2> radial_fill_fan(const Rect& r, float amount, int origin, bool clockwise, bool ellipse);

// Points around the ellipse inscribed in `r`, clockwise from the right.
std::vector<glm::vec2> ellipse_points(const Rect& r, int segments = 48);

// Banners are sized in density-independent units; this many screen pixels per unit.
float banner_scale(const glm::vec2& screen);
// Where a banner of `size` units goes on the screen for its position.
Rect banner_rect(AdSize size, AdPosition position, const glm::vec2& screen);

// The full-screen panels: the ad creative with its close button, and the consent form's buttons.
struct OverlayLayout {
  Rect panel;
  Rect close;    // the ad's X
  Rect accept;   // consent form
  Rect decline;  // consent form
  float text_scale = 1.0f;
};
OverlayLayout overlay_layout(const glm::vec2& screen);

// The three corners of an indicator arrow whose tip lies at `tip`, pointing along `angle` (radians,
// 0 = right, y down).
std::array<glm::vec2, 3> arrow_triangle(const glm::vec2& tip, float angle, float size);

}  // namespace dd::client
