#pragma once
// Small builders for the scenes' user interface: a canvas, panels, labels, buttons (with a key),
// sliders and bars, each a named object with a UiRect, so UI paths read "Canvas/Panel/Button".
// Used by the scene builders only; main thread.
#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "platform/core/scene.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/ui_placement.hpp"
#include "platform/ui/ui_rect.hpp"

namespace scenes {

// Placement in canvas units: `anchor` is a point of the parent (0..1, top-left origin), `offset` moves
// the object's centre from it.
struct Place {
  glm::vec2 anchor{0.5f, 0.5f};
  glm::vec2 offset{0.0f, 0.0f};
  glm::vec2 size{200.0f, 48.0f};
};

inline const glm::vec4 kPanelColour{0.08f, 0.07f, 0.06f, 0.88f};
inline const glm::vec4 kButtonColour{0.87f, 0.62f, 0.2f, 1.0f};
inline const glm::vec4 kTextColour{1.0f, 0.97f, 0.9f, 1.0f};

dd::SceneObject* canvas(dd::Scene& scene, const std::string& name = "Canvas", int sort_order = 0);
dd::SceneObject* rect(dd::SceneObject* parent, const std::string& name, const Place& p);
// A full-size panel (stretched over its parent) with a background image.
dd::SceneObject* panel(dd::SceneObject* parent, const std::string& name, glm::vec4 colour = kPanelColour,
                       float inset = 0.0f);
dd::Image* image(dd::SceneObject* parent, const std::string& name, const Place& p, glm::vec4 colour,
                 const std::string& sprite = "Rect");
dd::Label* label(dd::SceneObject* parent, const std::string& name, const std::string& text, const Place& p,
                 float font_size = 26.0f, dd::TextAlign align = dd::TextAlign::Centre);
// A button with a caption (child "Text"); `key` also clicks it.
dd::Button* button(dd::SceneObject* parent, const std::string& name, const std::string& caption,
                   const Place& p, std::function<void()> on_click, dd::Key key = dd::Key::Unknown,
                   glm::vec4 colour = kButtonColour);
// Shows `hint` (" (TAB)") after the button's caption where the player has a keyboard.
dd::Button* key_hint(dd::Button* b, const std::string& hint);
dd::Slider* slider(dd::SceneObject* parent, const std::string& name, const Place& p, float min = 0.0f,
                   float max = 1.0f, float value = 1.0f);
// Where `o` goes on a tall screen or a wide one laid out for fingers (see UiPlacement); returns `o`.
dd::SceneObject* place_for(dd::SceneObject* o, dd::UiForm form, const Place& p);
template <class C>
C* place_for(C* c, dd::UiForm form, const Place& p) {
  place_for(&c->object(), form, p);
  return c;
}

// A horizontally filled bar over a dark background; returns the fill image.
dd::Image* bar(dd::SceneObject* parent, const std::string& name, const Place& p, glm::vec4 colour,
               float fill);

}  // namespace scenes
