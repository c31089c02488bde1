#include "frontend/footsteps.hpp"

#include "frontend/sound_manager.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/character_controller.hpp"

namespace {
// A move longer than this in one frame is a teleport or a respawn, not walking.
constexpr float kLongestStep = 1.0f;
}  // namespace

void Footsteps::on_frame() {
  const glm::vec3 here = transform().position();
  const auto* body = get_component<dd::CharacterController>();
  const bool grounded = body && body->is_grounded();
  if (!last_ || !grounded) {
    last_ = here;
    walked_ = 0.0f;
    return;
  }
  glm::vec3 d = here - *last_;
  last_ = here;
  d.y = 0.0f;
  const float moved = glm::length(d);
  if (moved > kLongestStep) return;
  walked_ += moved;
  if (walked_ < stride) return;
  walked_ -= stride;
  step();
}

void Footsteps::step() {
  ++steps_;
  if (clips.empty() || !source || !SoundManager::Instance) return;
  // Never the same clip twice in a row, and each a little higher or lower.
  size_t k = static_cast<size_t>(random_.range(0, static_cast<int>(clips.size())));
  if (clips.size() > 1 && k == last_clip_) k = (k + 1) % clips.size();
  last_clip_ = k;
  source->set_pitch(random_.range(0.9f, 1.1f));
  SoundManager::Instance->PlaySoundEffect(clips[k], source, false);
}
