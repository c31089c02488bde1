/*
 * Applies the current screen form and the picked page to the panel by setting UiRect::hidden and
 * tinting the tabs. It runs again on every active frame, so a turned screen or a picked tab needs
 * no other signal.
 */
#include "platform/ui/form_pages.hpp"

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/gfx/screen.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/ui_rect.hpp"

namespace dd {

void FormPages::show(size_t page) {
  // An index past the last page keeps the current one.
  if (page < pages.size()) shown_ = page;
  apply();
}

void FormPages::apply() {
  const bool one = ui_form(Screen::of(engine())) == form;
  for (size_t i = 0; i < pages.size(); ++i)
    for (const Ref<SceneObject>& o : pages[i])
      if (SceneObject* p = o.get())
        if (auto* r = p->get_component<UiRect>()) r->hidden = one && i != shown_;
  for (size_t i = 0; i < tabs.size(); ++i)
    if (SceneObject* t = tabs[i].get()) {
      if (auto* r = t->get_component<UiRect>()) r->hidden = !one;
      if (auto* img = t->get_component<Image>()) img->color = i == shown_ ? selected_colour : tab_colour;
    }
}

}  // namespace dd
