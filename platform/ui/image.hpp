#pragma once
// Image: a coloured sprite or shape on the UI (panels, icons, bars). A filled image shows only the
// part given by its fill amount (0..1), horizontally, vertically or radially, which is how bars and
// countdown rings are drawn. Component of a UI object; main thread only.
#include <glm/glm.hpp>
#include <string>

#include "platform/ui/ui_element.hpp"

namespace dd {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image final : public UiElement {
 public:
  glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  // A sprite or built-in shape by name ("Rect", "RoundedRect", "Circle", "Coin", "Arrow", ...);
  // the window draws an unknown name as a plain rectangle.
  std::string sprite = "Rect";
  ImageType type = ImageType::Simple;
  FillMethod fill_method = FillMethod::Horizontal;
  // Horizontal: 0 fills from the left, 1 from the right. Vertical: 0 bottom, 1 top. Radial: 0 top.
  int fill_origin = 0;
  bool fill_clockwise = true;
  bool raycast_target = true;  // takes clicks (and blocks them from what lies below)

  float fill_amount() const { return fill_amount_; }
  void set_fill_amount(float v);  // clamped to 0..1

  int describe_priority() const override { return 5; }
  void describe(UiInfo& out) const override;

 private:
  float fill_amount_ = 1.0f;
};

}  // namespace dd
