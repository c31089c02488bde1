#include "platform/ui/ui_tweens.hpp"

#include "platform/core/engine.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/slider.hpp"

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

}  // namespace dd
