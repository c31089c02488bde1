/*
 * Turns shapes, text and named sprites given in screen pixels into ImGui draw-list commands,
 * scaling positions, sizes and radii by k_ on the way. Larger drawings are built from simpler
 * calls: outlined_text repeats text, sprite combines rect, polygon and polyline, and
 * image_component clips a sprite or replaces it with a fan. Drawing goes to list_, which starts as
 * null and so must be set first. Fonts should be loaded earlier still, since pick falls back to
 * ImGui's current font while its sets are empty.
 */
#include "client/ui/ui_painter.hpp"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>

#include "client/ui/ui_geometry.hpp"
#include "platform/base/log.hpp"

namespace dd::client {

namespace {
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
// Must stay in ascending order: pick takes the first size that is large enough and otherwise the
// last.
constexpr float kFontSizes[] = {14.0f, 20.0f, 28.0f, 40.0f, 60.0f};
// Latin-1 plus the few symbols the game's texts use (dashes, bullet, ellipsis, arrows, star, ticks).
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x2190, 0x2193,
                                    0x2605, 0x2606, 0x2713, 0x2717, 0};

// Clamping comes first, so a channel outside 0 to 1 cannot spill into its neighbour in the packed
// colour. Adding 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
ImU32 colour(const glm::vec4& c) {
  glm::vec4 v = glm::clamp(c, glm::vec4(0.0f), glm::vec4(1.0f));
  return IM_COL32(static_cast<int>(v.x * 255.0f + 0.5f), static_cast<int>(v.y * 255.0f + 0.5f),
                  static_cast<int>(v.z * 255.0f + 0.5f), static_cast<int>(v.w * 255.0f + 0.5f));
}

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// Points into the caller's text without owning it, so a line is valid only while that text lives.
// The width is in ImGui points.
struct Line {
  const char* begin;
  const char* end;
  float width;
};

// `text` at `size` ImGui points broken into lines: at its newlines and, when `wrap`, where a word would
// run past `wrap_width`.
std::vector<Line> break_lines(ImFont* font, float size, std::string_view text, bool wrap, float wrap_width) {
  const float scale = size / font->FontSize;
  std::vector<Line> lines;
  const char* p = text.data();
  const char* end = text.data() + text.size();
  // Uses <= so that text ending in a newline still yields its final empty line: "a" plus a newline
  // gives two lines.
  while (p <= end) {
    const char* nl = std::find(p, end, '\n');
    const char* s = p;
    // Runs at least once, so an empty paragraph still produces a zero-width line and keeps its
    // height.
    do {
      const char* eol = wrap ? font->CalcWordWrapPositionA(scale, s, nl, wrap_width) : nl;
      if (eol <= s && s < nl) eol = s + 1;  // a single glyph wider than the box still takes a line
      // Trailing blanks are dropped before measuring, so they do not shift centred or
      // right-aligned text. Blanks after a wrap are skipped below, while those opening a paragraph
      // stay as indentation.
      const char* e = eol;
      while (e > s && blank(e[-1])) --e;
      lines.push_back({s, e, font->CalcTextSizeA(size, FLT_MAX, 0.0f, s, e).x});
      s = eol;
      while (s < nl && blank(*s)) ++s;
    } while (s < nl);
    if (nl == end) break;
    p = nl + 1;
  }
  return lines;
}
}  // namespace

void UiPainter::load_fonts() {
  ImGuiIO& io = ImGui::GetIO();
  // Returns false when the file is missing or no size could be added, which sends the caller to
  // its fallback.
  auto load = [&](const char* file, std::vector<SizedFont>& into) {
    std::filesystem::path path = std::filesystem::path(kFontDir) / file;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    for (float size : kFontSizes) {
      ImFontConfig cfg;
      cfg.OversampleH = 2;
      cfg.OversampleV = 1;
      if (ImFont* f = io.Fonts->AddFontFromFileTTF(path.c_str(), size, &cfg, kGlyphRanges))
        into.push_back({size, f});
    }
    return !into.empty();
  };
  if (!load("DejaVuSans.ttf", regular_)) {
    Log::warning("ui: font " + std::string(kFontDir) + "DejaVuSans.ttf not found; using the built-in font");
    regular_.push_back({13.0f, io.Fonts->AddFontDefault()});
  }
  // Has to follow the regular set's own fallback, so that the copied set holds at least one font.
  if (!load("DejaVuSans-Bold.ttf", bold_)) bold_ = regular_;
}

// Accepts about 10% of enlargement: 22 px needs 19.8 and gets the 20 font, 23 px needs 20.7 and
// gets 28, and 100 px gets the largest, 60.
ImFont* UiPainter::pick(float size_px, bool bold) const {
  const auto& set = bold ? bold_ : regular_;
  if (set.empty()) return ImGui::GetFont();
  // The smallest font that does not need scaling up much; scaling down stays sharp.
  for (const SizedFont& f : set)
    if (f.size >= size_px * 0.9f) return f.font;
  return set.back().font;
}

// The new clip is intersected with the current one, so nesting can only shrink the visible area.
// Each push needs a matching pop_clip on the same list.
void UiPainter::push_clip(const Rect& px) {
  list_->PushClipRect(ImVec2(px.x * k_, px.y * k_), ImVec2((px.x + px.w) * k_, (px.y + px.h) * k_), true);
}

void UiPainter::pop_clip() {
  list_->PopClipRect();
}

void UiPainter::text(std::string_view text, const Rect& box, float size_px, TextAlign align,
                     const glm::vec4& color, bool bold, bool wrap) {
  if (text.empty() || size_px <= 0.5f || color.w <= 0.0f) return;
  ImFont* font = pick(size_px, bold);
  float size = size_px * k_;  // ImGui points
  const std::vector<Line> lines = break_lines(font, size, text, wrap, std::max(1.0f, box.w * k_));
  // The alignment is read as a 3 by 3 grid numbered row by row: value 5 gives column 2 and row 1,
  // right-aligned at mid-height.
  int a = static_cast<int>(align);
  int col = a % 3, row = a / 3;  // 0 left/top, 1 centre, 2 right/bottom
  float x0 = box.x * k_, y0 = box.y * k_, w = box.w * k_, h = box.h * k_;
  float block = size * static_cast<float>(lines.size());
  // Lines sit exactly one font size apart. A block taller than the box spills out of it, at both
  // ends when centred, since nothing is clipped here.
  float y = row == 0 ? y0 : row == 1 ? y0 + (h - block) * 0.5f : y0 + h - block;
  ImU32 c = colour(color);
  for (const Line& l : lines) {
    float x = col == 0 ? x0 : col == 1 ? x0 + (w - l.width) * 0.5f : x0 + w - l.width;
    if (l.end > l.begin) list_->AddText(font, size, ImVec2(std::round(x), std::round(y)), c, l.begin, l.end);
    y += size;
  }
}

// Shares pick and break_lines with text(), so equal width, size, bold and wrap give the same lines
// as drawing. Empty text counts as 0 lines.
UiPainter::TextExtent UiPainter::measure(std::string_view text, float width_px, float size_px, bool bold,
                                         bool wrap) const {
  TextExtent out;
  if (text.empty() || size_px <= 0.5f) return out;
  const float size = size_px * k_;
  for (const Line& l : break_lines(pick(size_px, bold), size, text, wrap, std::max(1.0f, width_px * k_))) {
    ++out.lines;
    out.widest_px = std::max(out.widest_px, l.width / k_);
  }
  return out;
}

void UiPainter::outlined_text(std::string_view t, const Rect& box, float size_px, TextAlign align,
                              const glm::vec4& color, bool wrap) {
  // The outline is four copies shifted by a sixteenth of the text size, at least 1 px: 32 px text
  // gets 2 px. Its opacity follows the text's, so both fade together.
  float o = std::max(1.0f, size_px / 16.0f);
  glm::vec4 shadow(0.0f, 0.0f, 0.0f, 0.8f * color.w);
  for (glm::vec2 d : {glm::vec2(-o, 0), glm::vec2(o, 0), glm::vec2(0, -o), glm::vec2(0, o)})
    text(t, {box.x + d.x, box.y + d.y, box.w, box.h}, size_px, align, shadow, true, wrap);
  text(t, box, size_px, align, color, true, wrap);
}

void UiPainter::rect(const Rect& px, const glm::vec4& color, float rounding_px) {
  if (color.w <= 0.0f) return;
  list_->AddRectFilled(ImVec2(px.x * k_, px.y * k_), ImVec2((px.x + px.w) * k_, (px.y + px.h) * k_),
                       colour(color), rounding_px * k_);
}

void UiPainter::frame(const Rect& px, const glm::vec4& color, float thickness_px, float rounding_px) {
  if (color.w <= 0.0f) return;
  list_->AddRect(ImVec2(px.x * k_, px.y * k_), ImVec2((px.x + px.w) * k_, (px.y + px.h) * k_), colour(color),
                 rounding_px * k_, 0, thickness_px * k_);
}

void UiPainter::gradient(const Rect& px, const glm::vec4& top, const glm::vec4& bottom, float rounding_px) {
  if (rounding_px <= 0.0f) {
    list_->AddRectFilledMultiColor(ImVec2(px.x * k_, px.y * k_),
                                   ImVec2((px.x + px.w) * k_, (px.y + px.h) * k_), colour(top), colour(top),
                                   colour(bottom), colour(bottom));
    return;
  }
  // Rounded: the lower colour underneath, the upper one fading out over the top half.
  rect(px, bottom, rounding_px);
  // For a height of 100, the top colour fills 0 to 50, then a blended band covers 25 to 75 and
  // hides the seam. The band has square corners, so it stays clear of the rounded ones only while
  // the radius is within a quarter of the height.
  rect({px.x, px.y, px.w, px.h * 0.5f}, top, rounding_px);
  list_->AddRectFilledMultiColor(ImVec2(px.x * k_, (px.y + px.h * 0.25f) * k_),
                                 ImVec2((px.x + px.w) * k_, (px.y + px.h * 0.75f) * k_), colour(top),
                                 colour(top), colour(bottom), colour(bottom));
}

// The points must form a convex outline, because ImGui's convex fill cannot handle notches.
void UiPainter::polygon(const std::vector<glm::vec2>& px, const glm::vec4& color) {
  if (px.size() < 3 || color.w <= 0.0f) return;
  std::vector<ImVec2> pts;
  pts.reserve(px.size());
  for (const glm::vec2& p : px) pts.emplace_back(p.x * k_, p.y * k_);
  list_->AddConvexPolyFilled(pts.data(), static_cast<int>(pts.size()), colour(color));
}

void UiPainter::polyline(const std::vector<glm::vec2>& px, const glm::vec4& color, float thickness_px,
                         bool closed) {
  if (px.size() < 2 || color.w <= 0.0f) return;
  std::vector<ImVec2> pts;
  pts.reserve(px.size());
  for (const glm::vec2& p : px) pts.emplace_back(p.x * k_, p.y * k_);
  list_->AddPolyline(pts.data(), static_cast<int>(pts.size()), colour(color),
                     closed ? ImDrawFlags_Closed : ImDrawFlags_None, thickness_px * k_);
}

// The edge is not closed automatically: a full turn needs its first point repeated at the end.
void UiPainter::fan(const glm::vec2& centre, const std::vector<glm::vec2>& edge, const glm::vec4& color) {
  if (edge.size() < 2 || color.w <= 0.0f) return;
  int n = static_cast<int>(edge.size());
  ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  ImU32 c = colour(color);
  // The reserved counts must match the writes below exactly. Four edge points make 3 triangles: 9
  // indices and 5 vertices, the centre included.
  list_->PrimReserve(3 * (n - 1), n + 1);
  // Read after PrimReserve, which may restart vertex numbering, and before PrimWriteVtx, which
  // advances it.
  auto base = static_cast<ImDrawIdx>(list_->_VtxCurrentIdx);
  list_->PrimWriteVtx(ImVec2(centre.x * k_, centre.y * k_), uv, c);
  for (const glm::vec2& p : edge) list_->PrimWriteVtx(ImVec2(p.x * k_, p.y * k_), uv, c);
  for (int i = 0; i + 1 < n; ++i) {
    list_->PrimWriteIdx(base);
    list_->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + i));
    list_->PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 + i));
  }
}

void UiPainter::image(unsigned texture, const Rect& px) {
  if (texture == 0) return;
  // Render targets come back with OpenGL's bottom-left origin: flip them upright.
  list_->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), ImVec2(px.x * k_, px.y * k_),
                  ImVec2((px.x + px.w) * k_, (px.y + px.h) * k_), ImVec2(0, 1), ImVec2(1, 0));
}

// A name not listed here, "Rect" included, draws as a plain rectangle.
void UiPainter::sprite(std::string_view name, const Rect& px, const glm::vec4& color) {
  if (color.w <= 0.0f || px.w <= 0 || px.h <= 0) return;
  float m = std::min(px.w, px.h);
  if (name == "Circle") {
    polygon(ellipse_points(px), color);
  } else if (name == "RoundedRect") {
    rect(px, color, m * 0.25f);
  } else if (name == "Coin") {
    glm::vec4 rim(color.x * 0.7f, color.y * 0.6f, color.z * 0.3f, color.w);
    polygon(ellipse_points(px), rim);
    // On a 100 px coin the inset is 10, leaving an 80 px face over the rim, with a 24 by 50 ring
    // as its mark.
    float inset = m * 0.1f;
    Rect face{px.x + inset, px.y + inset, px.w - 2 * inset, px.h - 2 * inset};
    polygon(ellipse_points(face), color);
    Rect mark{px.x + px.w * 0.38f, px.y + px.h * 0.25f, px.w * 0.24f, px.h * 0.5f};
    polyline(ellipse_points(mark, 24), rim, std::max(1.0f, m * 0.06f), true);
  } else if (name == "Arrow") {
    // A right-pointing arrow: a shaft and a head.
    glm::vec2 c = px.centre();
    // The shaft reaches 55% of the width and the head is half the width long, so the two overlap
    // at the joint.
    rect({px.x, c.y - px.h * 0.15f, px.w * 0.55f, px.h * 0.3f}, color);
    auto t = arrow_triangle({px.x + px.w, c.y}, 0.0f, px.w * 0.5f);
    glm::vec2 half(0.0f, px.h * 0.5f);
    polygon({t[0], t[0] - glm::vec2(px.w * 0.5f, 0) + half, t[0] - glm::vec2(px.w * 0.5f, 0) - half}, color);
  } else {
    rect(px, color);
  }
}

void UiPainter::image_component(const Image& img, const Rect& px, const glm::vec4& color) {
  if (img.type != ImageType::Filled) {
    sprite(img.sprite, px, color);
    return;
  }
  float amount = img.fill_amount();
  if (amount <= 0.0f) return;
  if (img.fill_method == FillMethod::Radial360) {
    if (amount >= 1.0f) {
      sprite(img.sprite, px, color);
      return;
    }
    // A partial radial fill draws only a flat disc or box, so a coin shows its rim and mark again
    // once full.
    bool round = img.sprite == "Circle" || img.sprite == "Coin";
    fan(px.centre(), radial_fill_fan(px, amount, img.fill_origin, img.fill_clockwise, round), color);
    return;
  }
  // The sprite keeps its full size and is only clipped, so a partial fill cuts the shape instead
  // of squeezing it.
  Rect part = linear_fill_rect(px, img.fill_method, img.fill_origin, amount);
  push_clip(part);
  sprite(img.sprite, px, color);
  pop_clip();
}

}  // namespace dd::client
