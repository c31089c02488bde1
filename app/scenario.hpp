#pragma once
// Scenario: a text file of commands, one a line, '#' starts a comment. parse_scenario checks every
// line up front (verb, argument count, numbers) so a typo fails before anything runs; ScenarioRunner
// then carries the commands out frame by frame against a ScenarioHost (the game). Main thread only.
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dd::app {

struct ScenarioCommand {
  int line = 0;
  std::string verb;
  std::vector<std::string> args;
  std::string text;  // the line as written, for messages
};

struct ScenarioParse {
  std::vector<ScenarioCommand> commands;
  std::string error;  // "line N: ..." when the file is bad
};

ScenarioParse parse_scenario(std::string_view text);

// What the scenario needs from the game. Each operation returns an empty string on success, or the
// reason it could not be carried out.
class ScenarioHost {
 public:
  virtual ~ScenarioHost() = default;
  [[nodiscard]] virtual std::string click(const std::string& ui_path) = 0;
  [[nodiscard]] virtual std::string slide(const std::string& ui_path, float value) = 0;
  virtual std::string press(const std::string& action_or_key) = 0;            // one frame
  virtual std::string hold(const std::string& action_or_key, bool held) = 0;  // until released
  [[nodiscard]] virtual std::string look(float yaw, float pitch) = 0;
  [[nodiscard]] virtual std::string teleport(glm::vec3 position) = 0;
  virtual std::string walk(float dx, float dz) = 0;  // movement input until walk(0, 0)
  [[nodiscard]] virtual std::string aim(int item_id) = 0;
  [[nodiscard]] virtual std::string ad(const std::string& what) = 0;  // "close" | "watch"
  [[nodiscard]] virtual std::string consent(bool accept) = 0;
  virtual std::string app_state(bool foreground) = 0;
  [[nodiscard]] virtual std::string load(const std::string& scene) = 0;
  [[nodiscard]] virtual std::string pref(const std::string& key, const std::string& type,
                                         const std::string& value) = 0;
  [[nodiscard]] virtual std::string dump(const std::string& file) = 0;
  // A picture of the frame this command runs in; only a window can take one.
  [[nodiscard]] virtual std::string screenshot(const std::string&) { return "screenshots need the window"; }
  // Digs a shaft: balls of `radius` from `top` straight down `depth` metres (0: one ball), as a
  // developer sets up a dug world to look at or to measure.
  [[nodiscard]] virtual std::string dig(glm::vec3, float, float) { return "digging needs the game"; }
  virtual void quit() = 0;
  virtual void run_frame() = 0;
  virtual double frame_seconds() const = 0;  // real seconds per frame
};

class ScenarioRunner {
 public:
  ScenarioRunner(ScenarioHost& host, std::vector<ScenarioCommand> commands);
  // Runs every command to its end. False when a command fails; error() names the line.
  bool run();
  // One step for hosts that own their frame loop: starts the next command or advances the running
  // one by one frame. Returns false once finished or failed.
  bool step();
  bool failed() const { return !error_.empty(); }
  bool finished() const { return next_ >= commands_.size() && frames_left_ == 0; }
  const std::string& error() const { return error_; }

 private:
  bool start(const ScenarioCommand& c);
  ScenarioHost& host_;
  std::vector<ScenarioCommand> commands_;
  size_t next_ = 0;
  int64_t frames_left_ = 0;  // frames the running command still needs
  std::string release_;      // a held action to release when the frames are over
  bool stop_walk_ = false;   // a walk to stop when the frames are over
  const ScenarioCommand* running_ = nullptr;
  std::string error_;
  bool quit_ = false;
};

}  // namespace dd::app
