#pragma once
// Footsteps: plays a step on the player's own source for every stride walked on the ground, with the
// clip and pitch varied so a walk never sounds like a loop. Reads the object's CharacterController
// (grounded or not) and how far the object moved; a jump, a fall or a teleport takes no steps. Sounds
// through SoundManager at the effects volume. Component of the player; main thread only.
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"
#include "platform/core/random.hpp"
#include "platform/core/ref.hpp"

class Footsteps : public dd::Component {
 public:
  // ---- scene settings ----
  std::vector<dd::AudioClip> clips;  // the variants; one is chosen for every step
  dd::Ref<dd::AudioSource> source;
  float stride = 1.1f;  // metres walked between two steps (the player walks 4 m/s)

  int steps_taken() const { return steps_; }

 protected:
  void on_frame() override;

 private:
  void step();
  std::optional<glm::vec3> last_;
  float walked_ = 0.0f;
  int steps_ = 0;
  size_t last_clip_ = 0;
  dd::Random random_{0x57E95};  // its own stream: steps must not shift the game's random draws
};
