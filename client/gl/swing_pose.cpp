#include "client/gl/swing_pose.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

namespace dd::client {

glm::mat4 SwingPose::matrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), offset);
  return glm::rotate(m, glm::radians(pitch_degrees), glm::vec3(1, 0, 0));
}

SwingPose swing_pose(std::string_view state, float t) {
  std::string s(state);
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (s.empty() || s.find("idle") != std::string::npos) return {};
  t = std::clamp(t - std::floor(t), 0.0f, 1.0f);
  auto smooth = [](float x) { return x * x * (3.0f - 2.0f * x); };
  constexpr float kBack = -30.0f, kStrike = 55.0f;
  float pitch;
  if (t < 0.3f)
    pitch = kBack * smooth(t / 0.3f);  // wind up
  else if (t < 0.5f)
    pitch = kBack + (kStrike - kBack) * smooth((t - 0.3f) / 0.2f);  // the stroke
  else
    pitch = kStrike * (1.0f - smooth((t - 0.5f) / 0.5f));  // back to rest
  SwingPose p;
  p.pitch_degrees = pitch;
  // The stroke pushes the blade forward a little, and draws it in while winding up.
  p.offset = glm::vec3(0.0f, 0.0f, 0.12f * pitch / kStrike);
  return p;
}

}  // namespace dd::client
