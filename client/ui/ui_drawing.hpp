#pragma once
// UiDrawing: one frame's drawing of the window's UI through a UiPainter: the off-screen indicators,
// each canvas node (image, slider, a list's scroll bar, 3D preview, label; a button tinted while hovered or
// held), the banners, the full-screen ad with its countdown and close button, the consent form, and the
// reward message. Made afresh each frame for that frame's screen size; main thread only, between
// ImGui::NewFrame and ImGui::Render.
#include <string>

#include <glm/glm.hpp>

#include "client/ui/pointer_router.hpp"
#include "client/ui/ui_geometry.hpp"
#include "client/ui/ui_layer.hpp"

namespace dd {
struct AdOverlay;
class Engine;
class LocalAdNetwork;
class ParticleEffect;
class ScrollView;
class Slider;
}  // namespace dd

namespace dd::client {

class UiPainter;

class UiDrawing {
 public:
  UiDrawing(UiPainter& painter, glm::vec2 screen) : painter_(painter), screen_(screen) {}

  void indicators(Engine& engine);
  // `hover` is what the pointer is over, `pressed` what the held press started on.
  void node(const UiNode& n, const PointerHit& hover, const PointerHit& pressed, const PreviewFn& preview);
  void banners(LocalAdNetwork& net);
  void overlay(const AdOverlay& ov, LocalAdNetwork& net, const PointerHit& hover);
  void reward_toast();

 private:
  void slider(const Slider& slider, const UiNode& n);
  void scroll_bar(const ScrollView& view, const UiNode& n);
  // A particle effect under a canvas: around the rect's centre, its emitter's position at (0, 0), y up.
  void particles(const ParticleEffect& fx, const UiNode& n);
  void consent_form(const AdOverlay& ov, const OverlayLayout& l, const PointerHit& hover);
  void house_ad(const AdOverlay& ov, LocalAdNetwork& net, const OverlayLayout& l, const PointerHit& hover);
  void button(const Rect& r, const std::string& text, glm::vec4 fill, const glm::vec4& ink, bool hovered,
              float ts);

  UiPainter& painter_;
  glm::vec2 screen_;
};

}  // namespace dd::client
