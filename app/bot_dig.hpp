#pragma once
// Excavation: the bot's work on one buried item at a time. It picks the nearest item still in the ground,
// walks to a spot beside it, digs a staircase down next to it, clears the ground around the item until
// it comes loose, grabs it when the detector offers it and climbs back out the way it came (jumping
// up the steps, digging new ones where the way is blocked). Stuck too long on one stretch, it cuts a
// staircase of its own up from where it stands; an item that takes too long is left for the run. It
// only looks, walks, jumps, toggles dig mode and presses the grab control. Main thread only.
#include <cstdint>
#include <glm/glm.hpp>
#include <set>
#include <string>
#include <vector>

class DigItems;

namespace dd::app {

class BotBody;

class Excavation {
 public:
  enum class Result {
    Working,     // busy with the current item
    Grabbed,     // the current item went into the bag (item_name() tells which)
    GaveUp,      // the current item took too long and is left for good
    NeedEnergy,  // the shovel is empty and there is ground to dig
    Idle,        // nothing left to dig
  };

  explicit Excavation(BotBody& body) : body_(body) {}

  // One frame of work.
  Result tick();
  // Drops the current plan (after a scene change).
  void reset();
  // The shovel ran empty on ground still to dig, and is empty still: tick() would only say so.
  bool needs_energy();
  const std::string& item_name() const { return name_; }
  int item_id() const { return id_; }

 private:
  // Clear: the ground round the item is dug away until it comes loose (loosen).
  enum class Phase { Choose, Approach, Descend, Clear, Grab, Climb, Ascend };
  enum class Clear { Done, Digging, TooFar };

  struct Step {
    glm::vec3 at;  // the floor point the feet stand on
  };

  Result work();
  // One method per phase of the work on an item, in the order they come.
  void approach();
  void descend(DigItems& item);
  Result loosen(DigItems& item);
  Result grab(DigItems& item);
  void climb();
  void ascend();
  DigItems* current();
  bool choose();
  void plan(DigItems& item);
  // Stairs from the ground down to `bottom`, starting `beside` metres from it along `away`.
  void stairs(glm::vec3 bottom, glm::vec3 away, float beside);
  void escape();
  // Cuts the room for one step; true once it is cut.
  bool carve(glm::vec3 p, glm::vec3 along);
  Clear clear(glm::vec3 target);
  bool climb_to(glm::vec3 point);
  void next_target();
  void set_phase(Phase p);

  BotBody& body_;
  double work_time_ = 0.0;      // seconds of game time the excavation has worked
  bool out_of_energy_ = false;  // a dig was wanted this frame and the shovel is empty
  bool waiting_for_energy_ = false;
  int escapes_ = 0;
  bool retried_ = false;  // the items given up have had their second try
  Phase phase_ = Phase::Choose;
  int id_ = -1;
  std::string name_;
  std::set<int> given_up_;
  double item_since_ = 0.0;
  double phase_since_ = 0.0;

  std::vector<Step> steps_;  // from the surface down to the spot beside the item
  size_t step_ = 0, target_ = 0;
  double target_since_ = 0.0;

  // Walking: progress is watched so a blocked way is met with a jump, then with new steps.
  glm::vec3 progress_at_{0.0f};
  double progress_since_ = 0.0;
  int jumps_ = 0;
  std::vector<glm::vec3> climb_targets_;
  size_t climb_target_ = 0;
};

}  // namespace dd::app
