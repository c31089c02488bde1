#pragma once
// Screen: the size in pixels of what the game is drawn into (the window's drawable area; a fixed
// 1280x720 headless). Screen coordinates have their origin at the top-left corner, y pointing down.
// One per engine (Screen::of); set by the window, read by cameras and canvases; main thread only.
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace dd {

class Engine;

class Screen {
 public:
  static Screen& of(Engine& engine);
  int width = 1280;
  int height = 720;
  // Laid out for fingers (the touch controls are on), and drawable pixels per point: a CSS pixel in a
  // browser, 2 on a double-density screen. A fingertip needs about 44 points.
  bool touch = false;
  float pixels_per_point = 1.0f;
  glm::vec2 size() const { return {static_cast<float>(width), static_cast<float>(height)}; }
  float aspect() const { return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f; }
  // PNG files to write with the picture of the next drawn frame; the window takes and clears them.
  // Headless nothing is drawn, so nothing takes them.
  std::vector<std::string> capture_requests{};
};

}  // namespace dd
