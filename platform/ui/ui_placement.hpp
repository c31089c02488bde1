#pragma once
// UiPlacement: a UI object placed differently by the shape of the screen. A wide screen with a mouse
// keeps the UiRect as it was built; a tall one (a phone held upright, a narrow window) and a wide one
// laid out for fingers (a phone on its side) may each give their own anchor, offset and size, so the
// HUD can move clear of banners that sit where the ads put them. Applied whenever the object becomes
// active and on every frame it stays active, so a turned phone re-lays out at once. Component; main
// thread only.
#include <glm/glm.hpp>
#include <optional>

#include "platform/core/component.hpp"

namespace dd {

class Screen;

enum class UiForm { Wide, WideTouch, Tall };
constexpr int kUiForms = 3;

// Tall whenever the screen is higher than wide, touch or not.
UiForm ui_form(const Screen& screen);

class UiPlacement : public Component {
 public:
  struct Place {
    glm::vec2 anchor{0.5f, 0.5f};  // also the pivot, as UiRect::place
    glm::vec2 offset{0.0f};
    glm::vec2 size{100.0f, 30.0f};
  };
  // The placement for `form` (Wide: over the one the object was built with).
  void set(UiForm form, const Place& p);
  // Moves the UiRect to the current form's placement.
  void apply();

 protected:
  void on_enable() override { apply(); }
  void on_frame() override { apply(); }

 private:
  struct Built {
    glm::vec2 anchor_min, anchor_max, pivot, offset, size;
  };
  std::optional<Place> places_[kUiForms];
  std::optional<Built> built_;  // the UiRect as built, taken before the first change
  std::optional<UiForm> applied_;
};

}  // namespace dd
