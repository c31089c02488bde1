/*
 * Builds the UI's widgets as scene objects on the UI layer. Placed widgets start from `rect`,
 * which creates the child and sets its place, then add their components and fill in the fields;
 * `canvas` and `panel` stretch instead. Each builder returns its object or main component, so
 * calls can be nested, and `place_for` can then add a layout for another screen form.
 */
#include "scenes/ui_kit.hpp"

#include <algorithm>

#include "platform/core/layers.hpp"
#include "platform/ui/key_shortcut.hpp"

namespace scenes {
namespace {

// Half the button's height, or smaller where the caption would not fit on one line: a bold capital of
// DejaVu Sans is about 0.62 of the font size wide on average.
float caption_size(glm::vec2 size, const std::string& caption) {
  // The longest line decides the size, so a newline resets the run. Bytes are counted, so a
  // multi-byte character counts more than once.
  size_t longest = 0, run = 0;
  for (char c : caption) longest = std::max(longest, run = c == '\n' ? 0 : run + 1);
  // An empty caption counts as one character to avoid dividing by zero. Ten characters on a 100 by
  // 60 button give 80 / 6.2, about 12.9, which wins over half the height, 30.
  const float fit = (size.x - 20.0f) / (0.62f * static_cast<float>(std::max<size_t>(longest, 1)));
  return std::min(size.y * 0.5f, fit);
}

}  // namespace

dd::SceneObject* canvas(dd::Scene& scene, const std::string& name, int sort_order) {
  dd::SceneObject* o = scene.create(name);
  o->layer = dd::layer::UI;
  auto* c = o->add_component<dd::Canvas>();
  c->sort_order = sort_order;
  o->add_component<dd::UiRect>()->stretch();
  return o;
}

dd::SceneObject* rect(dd::SceneObject* parent, const std::string& name, const Place& p) {
  dd::SceneObject* o = parent->create_child(name);
  o->layer = dd::layer::UI;
  o->add_component<dd::UiRect>()->place(p.anchor, p.offset, p.size);
  return o;
}

dd::SceneObject* panel(dd::SceneObject* parent, const std::string& name, glm::vec4 colour, float inset) {
  dd::SceneObject* o = parent->create_child(name);
  o->layer = dd::layer::UI;
  o->add_component<dd::UiRect>()->stretch(inset);
  o->add_component<dd::Image>()->color = colour;
  return o;
}

dd::Image* image(dd::SceneObject* parent, const std::string& name, const Place& p, glm::vec4 colour,
                 const std::string& sprite) {
  auto* img = rect(parent, name, p)->add_component<dd::Image>();
  img->color = colour;
  img->sprite = sprite;
  return img;
}

dd::Label* label(dd::SceneObject* parent, const std::string& name, const std::string& text, const Place& p,
                 float font_size, dd::TextAlign align) {
  auto* l = rect(parent, name, p)->add_component<dd::Label>();
  l->text = text;
  l->font_size = font_size;
  l->alignment = align;
  l->color = kTextColour;
  return l;
}

dd::Button* button(dd::SceneObject* parent, const std::string& name, const std::string& caption,
                   const Place& p, std::function<void()> on_click, dd::Key key, glm::vec4 colour) {
  dd::SceneObject* o = rect(parent, name, p);
  o->add_component<dd::Image>()->color = colour;
  auto* b = o->add_component<dd::Button>();
  if (on_click) b->on_click.add(std::move(on_click));
  if (key != dd::Key::Unknown) o->add_component<dd::KeyShortcut>()->key = key;
  // Without a caption there is no Text child to look up by name; the shop's tabs rely on that to
  // have their Selected image as child 0.
  if (!caption.empty()) {
    dd::Label* l = label(o, "Text", caption, {{0.5f, 0.5f}, {0, 0}, p.size}, caption_size(p.size, caption));
    l->color = glm::vec4(0.1f, 0.07f, 0.03f, 1.0f);
    l->bold = true;
  }
  return b;
}

dd::Button* key_hint(dd::Button* b, const std::string& hint) {
  auto* l = b->object().get_component_in_children<dd::Label>(true);
  auto* r = b->get_component<dd::UiRect>();
  // A button without a label comes back unchanged.
  if (!l || !r) return b;
  l->key_hint = hint;
  // Sized for the longer caption, so it is the same size with and without the key.
  l->font_size = std::min(l->font_size, caption_size(r->size, l->text + hint));
  return b;
}

dd::Slider* slider(dd::SceneObject* parent, const std::string& name, const Place& p, float min, float max,
                   float value) {
  auto* s = rect(parent, name, p)->add_component<dd::Slider>();
  // The range goes first, so the value is set against its final limits.
  s->set_min_value(min);
  s->set_max_value(max);
  s->set_value_without_notify(value);
  return s;
}

dd::SceneObject* place_for(dd::SceneObject* o, dd::UiForm form, const Place& p) {
  // Reusing the component lets a compact and a tall call on one object add up.
  auto* placement = o->get_component<dd::UiPlacement>();
  if (!placement) placement = o->add_component<dd::UiPlacement>();
  placement->set(form, {p.anchor, p.offset, p.size});
  return o;
}

dd::Image* bar(dd::SceneObject* parent, const std::string& name, const Place& p, glm::vec4 colour,
               float fill) {
  dd::SceneObject* back = rect(parent, name, p);
  back->add_component<dd::Image>()->color = glm::vec4(0.05f, 0.05f, 0.05f, 0.8f);
  // Six units smaller than the backing, leaving a 3-unit border on each side. The caller gets this
  // fill, not the backing, to change the amount later.
  auto* f = image(back, "Fill", {{0.5f, 0.5f}, {0, 0}, p.size - glm::vec2(6.0f)}, colour);
  f->type = dd::ImageType::Filled;
  f->fill_method = dd::FillMethod::Horizontal;
  f->set_fill_amount(fill);
  return f;
}

}  // namespace scenes
