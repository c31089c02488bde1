#pragma once
// UiPainter: the ImGui drawing primitives of the window's UI: the DejaVu fonts at a few sizes (ImGui's
// own font when the files are missing), aligned and wrapped text, the procedural sprites ("Rect",
// "RoundedRect", "Circle", "Coin", "Arrow") and fills. It takes screen pixels and maps them to ImGui's
// coordinates (window points), which differ from pixels on high-density displays. Owned by UiLayer;
// main thread only, between ImGui::NewFrame and ImGui::Render.
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/image.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/ui_rect.hpp"

struct ImDrawList;
struct ImFont;

namespace dd::client {

class UiPainter {
 public:
  // Adds the fonts to the current ImGui context's atlas (before the renderer builds its texture).
  void load_fonts();
  // ImGui points per screen pixel for this frame.
  void set_pixel_scale(float k) { k_ = k; }
  float pixel_scale() const { return k_; }

  void set_list(ImDrawList* list) { list_ = list; }
  ImDrawList* list() const { return list_; }
  void push_clip(const Rect& px);
  void pop_clip();

  // Text of `size_px` pixels placed in `box` by `align`; wrapped to the box width when `wrap`.
  void text(std::string_view text, const Rect& box, float size_px, TextAlign align, const glm::vec4& color,
            bool bold = false, bool wrap = true);
  // How `text` of `size_px` pixels lays out in a box `width_px` wide: its lines and the widest.
  struct TextExtent {
    int lines = 0;
    float widest_px = 0.0f;
  };
  TextExtent measure(std::string_view text, float width_px, float size_px, bool bold, bool wrap = true) const;
  // The same in bold with a dark outline, for text over the 3D scene.
  void outlined_text(std::string_view text, const Rect& box, float size_px, TextAlign align,
                     const glm::vec4& color, bool wrap = false);

  void rect(const Rect& px, const glm::vec4& color, float rounding_px = 0.0f);
  void frame(const Rect& px, const glm::vec4& color, float thickness_px, float rounding_px = 0.0f);
  void gradient(const Rect& px, const glm::vec4& top, const glm::vec4& bottom, float rounding_px = 0.0f);
  void polygon(const std::vector<glm::vec2>& px, const glm::vec4& color);
  void polyline(const std::vector<glm::vec2>& px, const glm::vec4& color, float thickness_px, bool closed);
  // A triangle fan from `centre` through `edge` (no anti-aliased seams between its triangles).
  void fan(const glm::vec2& centre, const std::vector<glm::vec2>& edge, const glm::vec4& color);
  void image(unsigned texture, const Rect& px);

  // A named sprite shape filling `px`.
  void sprite(std::string_view name, const Rect& px, const glm::vec4& color);
  // An Image component: its sprite in `color`, cut down by its fill when it is a filled image.
  void image_component(const Image& img, const Rect& px, const glm::vec4& color);

 private:
  struct SizedFont {
    float size;
    ImFont* font;
  };
  ImFont* pick(float size_px, bool bold) const;

  float k_ = 1.0f;
  ImDrawList* list_ = nullptr;
  std::vector<SizedFont> regular_, bold_;
};

}  // namespace dd::client
