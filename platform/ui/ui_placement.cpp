/*
 * Sorts the screen into a form and, when that differs from the form last applied, writes its place
 * into the UiRect, or the built values where it has none.
 */
#include "platform/ui/ui_placement.hpp"

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/gfx/screen.hpp"
#include "platform/ui/ui_rect.hpp"

namespace dd {

UiForm ui_form(const Screen& screen) {
  if (screen.height > screen.width) return UiForm::Tall;
  // A 16:9 canvas is 1280 units wide; the layouts built for it need about 1270.
  const bool narrow = static_cast<float>(screen.width) < 1.75f * static_cast<float>(screen.height);
  // 1280x800 is compact, as 1280 is below 1400; 1280x720 compares with 1260 and stays wide unless
  // it is touch.
  return screen.touch || narrow ? UiForm::Compact : UiForm::Wide;
}

void UiPlacement::set(UiForm form, const Place& p) {
  places_[static_cast<int>(form)] = p;
  // Makes the next apply write the rect even though the form is unchanged.
  applied_.reset();
}

void UiPlacement::apply() {
  UiRect* r = get_component<UiRect>();
  if (!r) return;
  const UiForm form = ui_form(Screen::of(engine()));
  // While the form holds, values other code writes to the rect are left alone.
  if (applied_ == form) return;
  if (!built_) built_ = Built{r->anchor_min, r->anchor_max, r->pivot, r->offset, r->size};
  applied_ = form;
  if (const auto& p = places_[static_cast<int>(form)]) {
    r->place(p->anchor, p->offset, p->size);
    return;
  }
  r->anchor_min = built_->anchor_min;
  r->anchor_max = built_->anchor_max;
  r->pivot = built_->pivot;
  r->offset = built_->offset;
  r->size = built_->size;
}

}  // namespace dd
