#pragma once
// GameHost: carries scenario commands (and the bot's actions) out on the running game: UI clicks by
// path, input, the player's view and position, ads and consent, scene loads, preferences and
// snapshots. Owned by the runner; main thread only.
#include <glm/glm.hpp>
#include <string>

#include "app/scenario.hpp"

namespace dd {
class Engine;
class SceneObject;
}  // namespace dd

namespace dd::app {

class GameHost : public ScenarioHost {
 public:
  explicit GameHost(Engine& engine) : engine_(engine) {}

  [[nodiscard]] std::string click(const std::string& ui_path) override;
  [[nodiscard]] std::string slide(const std::string& ui_path, float value) override;
  std::string press(const std::string& action_or_key) override;
  std::string hold(const std::string& action_or_key, bool held) override;
  [[nodiscard]] std::string look(float yaw, float pitch) override;
  [[nodiscard]] std::string teleport(glm::vec3 position) override;
  std::string walk(float dx, float dz) override;
  [[nodiscard]] std::string aim(int item_id) override;
  [[nodiscard]] std::string ad(const std::string& what) override;
  [[nodiscard]] std::string consent(bool accept) override;
  std::string app_state(bool foreground) override;
  [[nodiscard]] std::string load(const std::string& scene) override;
  [[nodiscard]] std::string pref(const std::string& key, const std::string& type,
                                 const std::string& value) override;
  [[nodiscard]] std::string dump(const std::string& file) override;
  [[nodiscard]] std::string screenshot(const std::string& file) override;
  [[nodiscard]] std::string dig(glm::vec3 top, float radius, float depth) override;
  void quit() override;
  void run_frame() override;
  double frame_seconds() const override;

  Engine& engine() { return engine_; }
  // When the window owns the frame loop, run_frame leaves the frame to it.
  void set_external_frames(bool on) { external_frames_ = on; }

 private:
  Engine& engine_;
  bool external_frames_ = false;
};

}  // namespace dd::app
