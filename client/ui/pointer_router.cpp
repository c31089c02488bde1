/*
 * Turns SDL mouse, wheel and finger events into actions on the UI, and route() tells its caller
 * whether the UI took the event. Positions are converted to screen pixels, and hit_at() then finds
 * the target under them. The left button and the first finger share press(), move() and release(),
 * whose common state holds the press and the slider drag or scroll it may start; further fingers
 * are kept as separate taps. A click happens on lifting, through activate(), and only if the same
 * target is still there.
 */
#include "client/ui/pointer_router.hpp"

#include <optional>

#include "client/ui/ui_geometry.hpp"
#include "platform/adnet/local_ad_network.hpp"
#include "platform/core/engine.hpp"
#include "platform/gfx/screen.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/slider.hpp"

namespace dd::client {
namespace {
constexpr float kDragSlop = 8.0f;    // pixels a press may move before it becomes a scroll
constexpr float kWheelStep = 48.0f;  // canvas units per wheel notch
}  // namespace

glm::vec2 PointerRouter::screen() const {
  return engine_ ? Screen::of(*engine_).size() : glm::vec2(0.0f);
}

// SDL reports mouse positions in window units, which can differ from screen pixels: in a window
// 800 wide with a screen 1600 wide, x = 100 becomes 200. If either size is unknown or zero, the
// position passes through unchanged.
glm::vec2 PointerRouter::to_pixels(float x, float y) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  glm::vec2 s = screen();
  if (ww <= 0 || wh <= 0 || s.x <= 0 || s.y <= 0) return {x, y};
  return {x * s.x / static_cast<float>(ww), y * s.y / static_cast<float>(wh)};
}

LocalAdNetwork* PointerRouter::network() const {
  return engine_ ? engine_->service<LocalAdNetwork>() : nullptr;
}

// Targets are tried from the front: overlay, banners, then widgets. While an overlay is up, a
// point outside its buttons is still a Modal hit, so nothing beneath it can be reached.
PointerHit PointerRouter::hit_at(const glm::vec2& px) const {
  PointerHit hit;
  if (!engine_) return hit;
  LocalAdNetwork* net = network();
  if (auto overlay = net ? net->overlay() : std::nullopt) {
    OverlayLayout l = overlay_layout(screen());
    if (overlay->kind == OverlayKind::ConsentForm)
      hit.kind = l.accept.contains(px)    ? PointerTarget::ConsentAccept
                 : l.decline.contains(px) ? PointerTarget::ConsentDecline
                                          : PointerTarget::Modal;
    else
      hit.kind = l.close.contains(px) ? PointerTarget::AdClose : PointerTarget::Modal;
    return hit;
  }
  if (net) {
    auto banners = net->banners();
    // Walks the list backwards, so where visible banners overlap, the later one gets the hit.
    for (auto it = banners.rbegin(); it != banners.rend(); ++it)
      if ((*it)->visible() && banner_rect((*it)->size(), (*it)->position(), screen()).contains(px)) {
        hit.kind = PointerTarget::Banner;
        hit.banner = *it;
        return hit;
      }
  }
  if (SceneObject* o = hit_test(collect_ui(*engine_), px)) {
    hit.kind = PointerTarget::Widget;
    hit.object = Ref<SceneObject>(o);
  }
  return hit;
}

bool PointerRouter::pointer_routed() const {
  // A full-screen ad or form still takes every click with the cursor locked.
  return engine_ && (!SDL_GetRelativeMouseMode() || modal_);
}

bool PointerRouter::route(const SDL_Event& e) {
  if (!pointer_routed()) {
    // Drops every gesture in progress, so a release that arrives once the pointer is routed again
    // can't click something pressed earlier.
    cancel();
    pointer_finger_.reset();
    taps_.clear();
    return false;
  }
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      glm::vec2 px = to_pixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      // SDL can also report a touch as mouse events. The finger events do the work, so this copy
      // only answers whether the UI is there; acting on it too would click twice.
      if (e.button.which == SDL_TOUCH_MOUSEID) return modal_ || hit_at(px).kind != PointerTarget::None;
      if (e.button.button == SDL_BUTTON_LEFT)
        return (e.type == SDL_MOUSEBUTTONDOWN ? press(px) : release(px)) || modal_;
      if (e.type == SDL_MOUSEBUTTONDOWN) last_pointer_ = px;
      return modal_ || hit_at(px).kind != PointerTarget::None;
    }
    case SDL_MOUSEMOTION: {
      glm::vec2 px = to_pixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      if (e.motion.which == SDL_TOUCH_MOUSEID)
        return modal_ || busy() || hit_at(px).kind != PointerTarget::None;
      return move(px) || modal_;
    }
    case SDL_MOUSEWHEEL:
      return wheel(e.wheel) || modal_;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      return finger(e.tfinger, e.type) || modal_;
    default:
      return false;
  }
}

// Clears the shared press state only. pointer_finger_ and taps_ stay, since press() and release()
// call this while other fingers may be down.
void PointerRouter::cancel() {
  pressed_ = {};
  dragging_.reset();
  scroll_candidate_.reset();
  scrolling_ = false;
}

bool PointerRouter::press(const glm::vec2& px) {
  cancel();
  pressed_ = hit_at(px);
  press_at_ = last_pointer_ = px;
  if (pressed_.kind != PointerTarget::Widget) return pressed_.kind != PointerTarget::None;
  SceneObject* o = pressed_.object.get();
  // A button takes precedence over a slider. If there is no slider, or drag_to() refuses the
  // point, the press may still become a scroll.
  if (!handler_of<Button>(o))
    if (Slider* slider = handler_of<Slider>(o); slider && slider->drag_to(px))
      dragging_ = Ref<Slider>(slider);
  if (!dragging_)
    if (ScrollView* sv = handler_of<ScrollView>(o); sv && sv->interactable && sv->is_active_and_enabled())
      scroll_candidate_ = Ref<ScrollView>(sv);
  return true;
}

bool PointerRouter::move(const glm::vec2& px) {
  glm::vec2 delta = px - last_pointer_;
  last_pointer_ = px;
  if (Slider* slider = dragging_.get()) {
    slider->drag_to(px);
    return true;
  }
  if (ScrollView* sv = scroll_candidate_.get()) {
    // The press stays a possible click until it has moved more than kDragSlop from where it began.
    if (!scrolling_ && glm::length(px - press_at_) > kDragSlop) {
      scrolling_ = true;
      // The first scroll step covers the whole way from the press, so the slop isn't lost: pressed
      // at y = 100 and moved to 106, then 110, the list scrolls by 10, not 4.
      delta = px - press_at_;
      pressed_ = {};  // a drag through a list is a scroll, not a click on what it started on
    }
    if (scrolling_) {
      auto* rect = sv->object().get_component<UiRect>();
      const Canvas* canvas = rect ? rect->canvas() : nullptr;
      float scale = canvas ? canvas->scale_factor() : 1.0f;
      // scroll_by() is given canvas units: a drag of 10 pixels at a scale factor of 2 is 5 units.
      sv->scroll_by(-delta / scale);  // content follows the pointer
      return true;
    }
  }
  return pressed_.kind != PointerTarget::None || hit_at(px).kind != PointerTarget::None;
}

bool PointerRouter::release(const glm::vec2& px) {
  // busy() and the pressed target are read before cancel() wipes the state they describe.
  bool had = busy();
  PointerHit was = pressed_;
  cancel();
  if (was.kind != PointerTarget::None && was.same(hit_at(px))) activate(was);
  // The hit test runs afresh here, because activate() may just have closed what was under the
  // pointer.
  return had || hit_at(px).kind != PointerTarget::None;
}

void PointerRouter::activate(const PointerHit& hit) {
  LocalAdNetwork* net = network();
  switch (hit.kind) {
    case PointerTarget::Widget:
      // The same delivery as a scripted click: only an interactable, enabled, active button.
      if (Button* b = handler_of<Button>(hit.object.get()); b && b->can_click()) b->click();
      break;
    case PointerTarget::Banner:
      if (auto b = hit.banner.lock()) b->click();
      break;
    case PointerTarget::AdClose:
      if (net && net->close_overlay()) ad_closed_ = true;
      break;
    case PointerTarget::ConsentAccept:
      if (net) net->local_consent().accept();
      break;
    case PointerTarget::ConsentDecline:
      if (net) net->local_consent().decline();
      break;
    case PointerTarget::Modal:
    case PointerTarget::None:
      break;
  }
}

// Finger positions are fractions of the window, so they scale straight to screen pixels. Only the
// pointer finger can drag or scroll; the others can only tap.
bool PointerRouter::finger(const SDL_TouchFingerEvent& f, Uint32 type) {
  const glm::vec2 px = glm::vec2(f.x, f.y) * screen();
  const bool pointer = pointer_finger_ == f.fingerId;
  if (type == SDL_FINGERDOWN) {
    if (!pointer_finger_ && !busy()) {
      pointer_finger_ = f.fingerId;
      return press(px);
    }
    PointerHit hit = hit_at(px);
    const bool took = hit.kind != PointerTarget::None;
    // A miss is stored as well, so a finger that landed on nothing remains untaken even when it
    // slides over a widget.
    taps_[f.fingerId] = std::move(hit);
    return took;
  }
  if (type == SDL_FINGERMOTION) {
    if (pointer) return move(px);
    auto it = taps_.find(f.fingerId);
    return it != taps_.end() ? it->second.kind != PointerTarget::None
                             : hit_at(px).kind != PointerTarget::None;
  }
  if (pointer) {
    pointer_finger_.reset();
    return release(px);
  }
  auto it = taps_.find(f.fingerId);
  // A finger with no record, such as one whose tap was cleared while the pointer wasn't routed, is
  // judged by where it lifts and activates nothing.
  if (it == taps_.end()) return hit_at(px).kind != PointerTarget::None;
  PointerHit was = std::move(it->second);
  taps_.erase(it);
  // Like a click: it lands when the finger lifts over what it came down on.
  if (was.kind != PointerTarget::None && was.same(hit_at(px))) activate(was);
  return was.kind != PointerTarget::None;
}

bool PointerRouter::wheel(const SDL_MouseWheelEvent& w) {
  // The target is whatever lies under the last position recorded by a press, a move or another
  // mouse button.
  PointerHit hit = hit_at(last_pointer_);
  if (hit.kind != PointerTarget::Widget) return hit.kind != PointerTarget::None;
  if (ScrollView* sv = handler_of<ScrollView>(hit.object.get());
      sv && sv->interactable && sv->is_active_and_enabled()) {
    // A flipped direction reverses both axes: one notch up scrolls by -48 normally and by +48 when
    // flipped.
    float flip = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    // Wheel up (positive y) goes back towards the start.
    sv->scroll_by(glm::vec2(static_cast<float>(w.x), -static_cast<float>(w.y)) * flip * kWheelStep);
  }
  // A widget takes the wheel even if it has no list that can scroll.
  return true;
}

}  // namespace dd::client
