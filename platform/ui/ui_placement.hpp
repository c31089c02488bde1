#pragma once
// UiPlacement: a UI object placed differently by the shape of the screen. A wide screen keeps the
// UiRect as it was built for 16:9; a compact one (laid out for fingers, as a phone on its side, or
// narrower than 16:9, as a 4:3 or 16:10 monitor) and a tall one (a phone held upright, a narrow
// window) may each give their own anchor, offset and size, so the HUD and its panels fit, with room
// for the banners where the ads put them. Applied whenever the object becomes active and on every
// frame it stays active, so a turned phone re-lays out at once. Component; main thread only.
#include <glm/glm.hpp>
#include <optional>

#include "platform/core/component.hpp"

namespace dd {

class Screen;

enum class UiForm { Wide, Compact, Tall };
constexpr int kUiForms = 3;

// Tall whenever the screen is higher than wide, touch or not; compact when wide but laid out for
// fingers or narrower than 16:9.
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
