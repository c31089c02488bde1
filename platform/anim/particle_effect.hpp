#pragma once
// ParticleEffect: a burst (and optionally a stream) of simple particles, such as mud thrown by a dig
// or a coin shower. play() emits from the object's world position along its local direction inside a
// cone; particles fly under gravity in game time and fade out over their lifetime. Randomness comes
// from the engine's seeded Random. The window draws particles(): in the world, or, on an object with a
// UiRect under a canvas, in the UI around the rect's centre at kUiUnitsPerMetre canvas units a metre.
// Component; main thread only.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/component.hpp"

namespace dd {

struct Particle {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  glm::vec4 color{1.0f};
  float size = 0.1f;
  float age = 0.0f;
  float lifetime = 1.0f;
};

class ParticleEffect : public Component {
 public:
  static constexpr float kUiUnitsPerMetre = 100.0f;

  int burst = 30;         // particles emitted at once by play()
  float rate = 0.0f;      // further particles per second while playing
  float duration = 0.5f;  // seconds a play emits for (the stream; the burst is at the start)
  bool looping = false;   // keep emitting until stop()
  bool play_on_start = false;
  glm::vec2 lifetime{0.6f, 1.2f};         // seconds, min and max
  glm::vec2 speed{2.0f, 4.0f};            // metres per second, min and max
  glm::vec3 direction{0.0f, 1.0f, 0.0f};  // local emission axis
  float cone_angle = 35.0f;               // degrees off the axis
  float shape_radius = 0.05f;             // emission sphere, metres
  float gravity_scale = 1.0f;
  float start_size = 0.08f;  // metres, times the object's scale
  glm::vec4 start_color{0.45f, 0.3f, 0.18f, 1.0f};
  glm::vec4 end_color{0.45f, 0.3f, 0.18f, 0.0f};
  std::string sprite = "Circle";
  int max_particles = 2000;

  void play();
  // Stops emitting; live particles finish their flight unless `clear` is set.
  void stop(bool clear = false);
  // True while emitting or while particles are still alive.
  bool is_playing() const { return emitting_ || !particles_.empty(); }
  bool is_emitting() const { return emitting_; }
  const std::vector<Particle>& particles() const { return particles_; }

  // Advances the simulation (on_frame does this with the frame's game delta).
  void simulate(float seconds);

 protected:
  void on_start() override;
  void on_frame() override;

 private:
  void emit(int count);
  std::vector<Particle> particles_;
  bool emitting_ = false;
  float emit_time_ = 0.0f;
  float emit_debt_ = 0.0f;
};

}  // namespace dd
