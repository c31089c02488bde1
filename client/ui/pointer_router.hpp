#pragma once
// PointerRouter: where the window's pointer goes. A full-screen ad or the consent form takes every
// click while it is up (modal); otherwise banners (topmost first), then the canvas widget under the
// pointer. A click lands on release over what the press hit; a press on a slider drags it; a press in
// a scroll view that moves past a small slop becomes a scroll instead of a click. With the cursor
// locked for looking around, the pointer means nothing on screen. Fingers are routed here themselves
// (SDL turns only one finger into mouse events, and those are ignored): the first finger down is the
// pointer, with its drags and scrolls; any other finger down meanwhile taps, so a thumb holding the
// stick leaves the other free for DIG. Owned by UiLayer; main thread only.
#include <SDL.h>

#include <map>
#include <memory>
#include <optional>
#include <utility>

#include <glm/glm.hpp>

#include "platform/core/ref.hpp"

namespace dd {
class BannerView;
class Engine;
class LocalAdNetwork;
class SceneObject;
class ScrollView;
class Slider;
}  // namespace dd

namespace dd::client {

enum class PointerTarget { None, Widget, Banner, AdClose, ConsentAccept, ConsentDecline, Modal };

struct PointerHit {
  PointerTarget kind = PointerTarget::None;
  Ref<SceneObject> object;  // Widget: the node hit (its button may sit on a parent)
  std::weak_ptr<BannerView> banner;
  bool same(const PointerHit& o) const {
    return kind == o.kind && object.get() == o.object.get() && banner.lock() == o.banner.lock();
  }
};

class PointerRouter {
 public:
  explicit PointerRouter(SDL_Window* window) : window_(window) {}

  // The engine of the last frame drawn; before the first frame events reach ImGui only.
  void set_engine(Engine* engine) { engine_ = engine; }
  // Set each frame from whether a full-screen ad or form is up.
  void set_modal(bool modal) { modal_ = modal; }
  bool modal() const { return modal_; }

  // True when the UI takes this event, so the window must not also turn it into look or dig input.
  bool route(const SDL_Event& e);

  glm::vec2 screen() const;  // the engine's screen size in pixels, what layouts use
  // Window coordinates (SDL events) to screen pixels.
  glm::vec2 to_pixels(float x, float y) const;
  LocalAdNetwork* network() const;
  PointerHit hit_at(const glm::vec2& px) const;
  bool pointer_routed() const;

  const PointerHit& pressed() const { return pressed_; }
  // A press, drag or scroll is under way.
  bool busy() const { return pressed_.kind != PointerTarget::None || dragging_ || scrolling_; }
  // Whether the player closed a full-screen ad since the last call.
  bool take_ad_closed() { return std::exchange(ad_closed_, false); }

 private:
  bool press(const glm::vec2& px);
  bool move(const glm::vec2& px);
  bool release(const glm::vec2& px);
  bool wheel(const SDL_MouseWheelEvent& w);
  bool finger(const SDL_TouchFingerEvent& f, Uint32 type);
  void activate(const PointerHit& hit);
  void cancel();

  SDL_Window* window_;
  Engine* engine_ = nullptr;
  bool modal_ = false;
  PointerHit pressed_;
  glm::vec2 press_at_{0.0f};
  glm::vec2 last_pointer_{0.0f};
  Ref<Slider> dragging_;
  Ref<ScrollView> scroll_candidate_;
  bool scrolling_ = false;
  bool ad_closed_ = false;
  std::optional<SDL_FingerID> pointer_finger_;  // the finger acting as the pointer
  std::map<SDL_FingerID, PointerHit> taps_;     // the other fingers down, by what they landed on
};

}  // namespace dd::client
