/*
 * Walks the UI below its root canvases to list it, find an object by path or find what lies under
 * a pixel. Listing includes inactive objects and marks them, while picking drops an inactive
 * object with its whole subtree; both leave out the stage of a View3D. Order matters throughout: a
 * path lookup returns the first match, a pick the last one visited.
 */
#include "platform/ui/ui_tree.hpp"

#include <algorithm>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/ui_rect.hpp"
#include "platform/ui/view_3d.hpp"

namespace dd {

UiInfo describe_ui(const SceneObject& object) {
  UiInfo info;
  const UiElement* best = nullptr;
  // On an object with an Image (5) and a Label (10) the label answers. Of equal priorities the
  // first component is kept.
  for (auto& c : object.components())
    if (auto* e = dynamic_cast<const UiElement*>(c.get()); e && !c->is_destroying())
      if (!best || e->describe_priority() > best->describe_priority()) best = e;
  if (best) {
    best->describe(info);
    return info;
  }
  info.kind = object.get_component<Canvas>() ? "Canvas" : object.get_component<UiRect>() ? "Rect" : "Object";
  return info;
}

// The name alone does not decide, since an ordinary object may share it; the parent must carry a
// View3D.
bool is_view_stage(const SceneObject& o) {
  // Lengths first: this runs for every object of every listed tree.
  return std::string_view(o.name) == std::string_view(View3D::kStageName) && o.parent() &&
         o.parent()->get_component<View3D>();
}

namespace {
// `path` holds the parent's path on entry and again on return: one buffer serves the whole walk.
void walk(const SceneObject& o, std::string& path, std::vector<UiEntry>& out) {
  const size_t parent_size = path.size();
  if (!path.empty()) path += '/';
  path += o.name;
  out.push_back({path, o.active_in_hierarchy(), describe_ui(o), const_cast<SceneObject*>(&o)});
  for (auto& ch : o.children())
    if (!ch->is_destroying() && !is_view_stage(*ch)) walk(*ch, path, out);
  path.resize(parent_size);
}

void list_into(const Canvas& canvas, std::vector<UiEntry>& out) {
  std::string path;
  walk(canvas.object(), path, out);
}

// Depth first, inactive objects included; a canvas's own subtree is not searched, since a canvas
// inside another is no root (and a long list under a canvas costs nothing here).
void find_root_canvases(const SceneObject& o, std::vector<Canvas*>& out) {
  const size_t before = out.size();
  for (auto& c : o.components())
    if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && !c->is_destroying()) out.push_back(canvas);
  if (out.size() > before) return;
  for (auto& ch : o.children()) find_root_canvases(*ch, out);
}

}  // namespace

std::vector<Canvas*> root_canvases(Engine& engine) {
  std::vector<Canvas*> out;
  // The active scene may be null. Its canvases come before the persistent ones, which settles who
  // wins in find_ui when names repeat.
  for (const Scene* s : {engine.active_scene(), &engine.persistent_scene()})
    if (s)
      for (auto& r : s->roots()) find_root_canvases(*r, out);
  return out;
}

std::vector<UiEntry> list_ui(const Canvas& canvas) {
  std::vector<UiEntry> out;
  list_into(canvas, out);
  return out;
}

std::vector<UiEntry> list_ui(Engine& engine) {
  std::vector<UiEntry> out;
  for (Canvas* c : root_canvases(engine)) list_into(*c, out);
  return out;
}

SceneObject* find_ui(Engine& engine, std::string_view path) {
  size_t slash = path.find('/');
  // Without a slash, substr with npos takes the whole path as the root's name.
  std::string_view head = path.substr(0, slash);
  for (Canvas* c : root_canvases(engine)) {
    SceneObject& root = c->object();
    if (root.name != head || root.is_destroying()) continue;
    if (slash == std::string_view::npos) return &root;
    // "HUD/Bar" is looked up as "Bar" under each root named "HUD"; a miss goes on to the next, as
    // several roots may share a name.
    if (SceneObject* found = root.find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

bool takes_pointer(const SceneObject& o) {
  // These three count whatever their interactable flag says, so a disabled control still keeps the
  // pointer from what lies below. An image must also be enabled and a raycast target.
  if (o.get_component<Button>() || o.get_component<Slider>() || o.get_component<ScrollView>()) return true;
  auto* image = o.get_component<Image>();
  return image && image->raycast_target && image->is_active_and_enabled();
}

namespace {
void pick_in(const SceneObject& o, const glm::vec2& pixel, SceneObject*& hit) {
  if (!o.active_in_hierarchy() || o.is_destroying() || is_view_stage(o)) return;
  if (auto* rect = o.get_component<UiRect>(); rect && takes_pointer(o) && rect->screen_rect().contains(pixel))
    hit = const_cast<SceneObject*>(&o);
  // Children are visited even when the pixel misses this object, since they may reach outside it.
  // Each later match overwrites the hit, so a child wins over its parent and a later sibling over
  // an earlier one.
  for (auto& ch : o.children()) pick_in(*ch, pixel, hit);
}
}  // namespace

SceneObject* pick_ui(Engine& engine, const glm::vec2& pixel) {
  std::vector<Canvas*> canvases = root_canvases(engine);
  // Ascending, so the canvas with the highest order is searched last and wins. The stable sort
  // keeps equal orders in the sequence root_canvases gave.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sort_order < b->sort_order; });
  SceneObject* hit = nullptr;
  // The search only reads the tree, as a pass requires, and many rects share the same ancestors.
  UiLayoutPass pass;
  for (Canvas* c : canvases)
    if (c->is_active_and_enabled()) pick_in(c->object(), pixel, hit);
  return hit;
}

}  // namespace dd
