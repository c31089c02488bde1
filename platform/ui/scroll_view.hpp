#pragma once
// ScrollView: a viewport onto a content object (a direct child, usually with a LayoutGroup) that is
// longer than the view. The normalised position (0 = start, 1 = end, per axis) shifts the content.
// Component of a UI object; main thread only.
#include <glm/glm.hpp>

#include "platform/core/ref.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/ui_element.hpp"

namespace dd {

class ScrollView : public UiElement {
 public:
  Ref<SceneObject> content;
  bool vertical = true;
  bool horizontal = false;
  bool interactable = true;

  // Switches to another content object and scrolls back to its start.
  void set_content(SceneObject* c);
  glm::vec2 normalized_position() const { return position_; }
  void set_normalized_position(const glm::vec2& p);  // clamped to 0..1
  // Scrolls by a distance in canvas units (positive: towards the end).
  void scroll_by(const glm::vec2& distance);
  // How far the content overhangs the view on each axis (canvas units, 0 when it fits).
  glm::vec2 overhang() const;
  // The content's displacement for the current position (canvas units).
  glm::vec2 content_shift() const;

  int describe_priority() const override { return 30; }
  void describe(UiInfo& out) const override;

 private:
  glm::vec2 position_{0.0f, 0.0f};
};

}  // namespace dd
