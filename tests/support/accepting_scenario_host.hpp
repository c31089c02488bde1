#pragma once
// A ScenarioHost that carries out every command at once and counts the frames run: the base of the
// scenario tests' recording host, and the fuzzed scenarios' host. Main thread only.
#include <string>

#include "app/scenario.hpp"

namespace dd::test {

struct AcceptingScenarioHost : app::ScenarioHost {
  explicit AcceptingScenarioHost(double seconds_per_frame = 1.0 / 60.0)
      : seconds_per_frame(seconds_per_frame) {}
  double seconds_per_frame;
  int frames = 0;
  std::string click(const std::string&) override { return ""; }
  std::string slide(const std::string&, float) override { return ""; }
  std::string press(const std::string&) override { return ""; }
  std::string hold(const std::string&, bool) override { return ""; }
  std::string look(float, float) override { return ""; }
  std::string teleport(glm::vec3) override { return ""; }
  std::string walk(float, float) override { return ""; }
  std::string aim(int) override { return ""; }
  std::string ad(const std::string&) override { return ""; }
  std::string consent(bool) override { return ""; }
  std::string app_state(bool) override { return ""; }
  std::string load(const std::string&) override { return ""; }
  std::string pref(const std::string&, const std::string&, const std::string&) override { return ""; }
  std::string dump(const std::string&) override { return ""; }
  std::string screenshot(const std::string&) override { return ""; }
  void quit() override {}
  void run_frame() override { ++frames; }
  double frame_seconds() const override { return seconds_per_frame; }
};

}  // namespace dd::test
