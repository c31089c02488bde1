/*
 * Builds tweens as getter and setter lambdas over raw widget pointers; passing the widget's alive
 * flag along ties the tween to the widget, so the pointers are not used after it is gone.
 */
#include "platform/ui/ui_tweens.hpp"

#include "platform/core/engine.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/ui_rect.hpp"

namespace dd {

Tween tween_fill_amount(Image& image, float to, float duration) {
  Image* p = &image;
  return image.engine().tweens().to(
      image.alive_flag(), [p] { return p->fill_amount(); }, [p](float v) { p->set_fill_amount(v); }, to,
      duration);
}

Tween tween_value(Slider& slider, float to, float duration) {
  Slider* p = &slider;
  return slider.engine().tweens().to(
      slider.alive_flag(), [p] { return p->value(); }, [p](float v) { p->set_value(v); }, to, duration);
}

Tween tween_rect_to(UiRect& rect, const UiRect& target, float duration) {
  UiRect* p = &rect;
  Ref<const UiRect> to(&target);
  auto from = std::make_shared<glm::vec2>(0.0f);
  auto delta = std::make_shared<glm::vec2>(0.0f);
  return rect.engine().tweens().to(
      rect.alive_flag(),
      [p, to, from, delta] {
        *from = p->offset;
        // A target gone before the start leaves delta at zero, so the rect stays put.
        if (const UiRect* t = to.get()) {
          const Canvas* c = p->canvas();
          // Centres are in screen pixels, offsets in canvas units: 300 pixels at scale 1.5 move
          // the offset by 200.
          const float scale = c ? c->scale_factor() : 1.0f;
          *delta = (t->screen_rect().centre() - p->screen_rect().centre()) / scale;
        }
        return 0.0f;
      },
      [p, from, delta](float u) { p->offset = *from + *delta * u; }, 1.0f, duration);
}

}  // namespace dd
