#include "app/bot_dig.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "app/bot_body.hpp"
#include "app/player_access.hpp"
#include "items/dig_items.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/first_person_motor.hpp"
#include "scenes/ui_paths.hpp"

namespace dd::app {
namespace {

const glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr float kReach = 2.5f;       // a little short of the dig ray's length, so a dig always lands
constexpr float kPastTarget = 0.3f;  // a target counts as dug when the line of sight is clear past it
constexpr float kStepRun = 0.8f;     // horizontal length of one stair step
constexpr float kStepRise = 0.75f;   // the most one step goes down (a jump climbs far more)
constexpr float kStepHalfWidth = 0.35f;
constexpr float kRimRadius = 0.45f;     // a little wider than the player's body
constexpr double kItemSeconds = 60.0;   // game seconds before the bot leaves an item for good
constexpr double kTargetSeconds = 6.0;  // before one patch of ground that will not go is left alone
constexpr double kBlockedSeconds = 0.6;
constexpr int kJumpsBeforeDigging = 3;
constexpr double kStuckSeconds = 15.0;  // on one stretch of the way before cutting a way out

glm::vec3 flat(glm::vec3 v) {
  return {v.x, 0.0f, v.z};
}

}  // namespace

void Excavation::reset() {
  phase_ = Phase::Choose;
  id_ = -1;
  name_.clear();
  steps_.clear();
  climb_targets_.clear();
}

DigItems* Excavation::current() {
  return id_ < 0 ? nullptr : body_.item(id_);
}

void Excavation::set_phase(Phase p) {
  phase_ = p;
  phase_since_ = work_time_;
  target_ = 0;
  target_since_ = phase_since_;
  progress_at_ = body_.feet();
  progress_since_ = phase_since_;
  jumps_ = 0;
}

bool Excavation::choose() {
  const glm::vec3 at = body_.feet();
  DigItems* best = nullptr;
  float best_d = std::numeric_limits<float>::max();
  for (DigItems* item : body_.items()) {
    if (!item->object().active_in_hierarchy() || item->phase() == DigItems::kPicked) continue;
    if (given_up_.count(item->id())) continue;
    const float d = glm::length(flat(item->transform().position() - at));
    if (d < best_d) {
      best_d = d;
      best = item;
    }
  }
  if (!best) {
    // Everything else is done: the items left once get one more try each, from wherever the bot now
    // stands.
    if (given_up_.empty() || retried_) return false;
    retried_ = true;
    given_up_.clear();
    return choose();
  }
  // Back to the same item after a detour: its time keeps running.
  if (best->id() != id_) item_since_ = work_time_;
  id_ = best->id();
  name_ = best->ItemName;
  plan(*best);
  return true;
}

void Excavation::plan(DigItems& item) {
  const glm::vec3 c = item.transform().position();
  glm::vec3 away = flat(body_.feet() - c);
  away = glm::length(away) > 1e-3f ? glm::normalize(away) : glm::vec3(0.0f, 0.0f, -1.0f);
  stairs(c - kUp * 0.2f, away, 0.55f + item.checkRadius);
  step_ = 0;
  set_phase(Phase::Approach);
}

void Excavation::stairs(glm::vec3 bottom, glm::vec3 away, float beside) {
  // The stairs start on the ground where they would begin if they went down in full steps.
  float ground = bottom.y + 1.2f;
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    // At least one run out: from the bottom of a pit the ground right there is the pit's floor.
    const glm::vec3 start = bottom + away * (beside + static_cast<float>(std::max(n, 1)) * kStepRun);
    ground = body_.surface_below(start).value_or(ground);
    n = std::max(0, static_cast<int>(std::ceil((ground - bottom.y) / kStepRise)));
  }
  steps_.clear();
  for (int k = 0; k <= n; ++k) {
    glm::vec3 at = bottom + away * (beside + static_cast<float>(n - k) * kStepRun);
    at.y = n == 0 ? ground : ground - static_cast<float>(k) * (ground - bottom.y) / static_cast<float>(n);
    steps_.push_back({at});
  }
}

void Excavation::escape() {
  // Stuck on the way: cut a staircase of its own up from where the feet are, towards the way out
  // (turned a quarter further on every new try, in case that side is what holds).
  const glm::vec3 at = body_.feet();
  glm::vec3 exit = steps_.empty() ? at + glm::vec3(0.0f, 0.0f, -1.0f) : steps_.front().at;
  glm::vec3 away = flat(exit - at);
  away = glm::length(away) > 1e-3f ? glm::normalize(away) : glm::vec3(0.0f, 0.0f, -1.0f);
  const float turn = 1.5707963f * static_cast<float>(escapes_++ % 4);
  away = glm::vec3(away.x * std::cos(turn) + away.z * std::sin(turn), 0.0f,
                   -away.x * std::sin(turn) + away.z * std::cos(turn));
  stairs(at, away, 0.0f);
  step_ = steps_.size() - 1;
  set_phase(Phase::Ascend);
}

bool Excavation::carve(glm::vec3 p, glm::vec3 along) {
  // A step is cut wider than one swing so the player's body fits into it: the middle up to above the
  // head, then either side at the feet and at the chest.
  along = flat(along);
  along = glm::length(along) > 1e-3f ? glm::normalize(along) : glm::vec3(0.0f, 0.0f, 1.0f);
  const glm::vec3 side = glm::cross(kUp, along) * kStepHalfWidth;
  const glm::vec3 want[] = {p + kUp * 0.35f,        p + kUp * 1.15f,        p + kUp * 1.95f,
                            p + kUp * 0.35f + side, p + kUp * 0.35f - side, p + kUp * 1.15f + side,
                            p + kUp * 1.15f - side};
  if (target_ >= std::size(want)) return true;
  const Clear r = clear(want[target_]);
  if (r == Clear::Digging) {
    body_.stand();
    if (work_time_ - target_since_ > kTargetSeconds) next_target();
  } else if (r == Clear::TooFar) {
    body_.walk_towards(p);
  } else {
    next_target();
  }
  return false;
}

Excavation::Clear Excavation::clear(glm::vec3 target) {
  body_.aim_blade_at(target);
  const glm::vec3 from = body_.blade();
  const glm::vec3 to = target - from;
  const float dist = glm::length(to);
  if (dist < 1e-3f) return Clear::Done;
  const glm::vec3 dir = to / dist;
  const float look = std::min(dist + kPastTarget, kReach);
  if (body_.terrain_along(from, dir, look)) {
    body_.dig_mode(true);
    if (body_.energy() <= 0.0f) out_of_energy_ = true;
    return Clear::Digging;
  }
  body_.dig_mode(false);
  return dist + kPastTarget > kReach ? Clear::TooFar : Clear::Done;
}

void Excavation::next_target() {
  ++target_;
  target_since_ = work_time_;
}

bool Excavation::climb_to(glm::vec3 point) {
  const double now = work_time_;
  const glm::vec3 at = body_.feet();
  // New steps first, when the way up was found blocked.
  if (climb_target_ < climb_targets_.size()) {
    const Clear r = clear(climb_targets_[climb_target_]);
    if (r == Clear::Digging && now - target_since_ < kTargetSeconds) return false;
    ++climb_target_;
    target_since_ = now;
    if (climb_target_ == climb_targets_.size()) {
      body_.dig_mode(false);
      progress_at_ = at;
      progress_since_ = now;
      jumps_ = 0;
    }
    return false;
  }
  body_.aim_eye_at(point + kUp * 1.2f);
  const float left = body_.walk_towards(point, 4.0f);
  if (left < 0.3f && std::abs(at.y - point.y) < 0.8f) return true;
  if (glm::length(at - progress_at_) > 0.15f) {
    progress_at_ = at;
    progress_since_ = now;
    return false;
  }
  if (now - progress_since_ < kBlockedSeconds) return false;
  progress_since_ = now;
  if (left < 0.5f && at.y - point.y > 0.5f) {
    // Standing over the spot on ground that should be lower: the body rests on a rim left round the
    // feet. Every part of it that stands higher than the floor wanted is dug away.
    // A wall can hold the body by an edge too thin to see from above, so the shaft round the feet is
    // widened all the way round as well (where the line of sight finds no earth, nothing is dug).
    climb_targets_.clear();
    for (glm::vec3 g : body_.ground_around(at, kRimRadius, 8)) {
      if (g.y <= point.y + 0.2f) continue;
      // A rim is cut from its top; a wall that holds the body is cut at the feet.
      climb_targets_.push_back(std::isinf(g.y) ? glm::vec3(g.x, at.y + 0.2f, g.z) : g - kUp * 0.15f);
    }
    for (int k = 0; k < 12; ++k) {
      const float a = 0.5235988f * static_cast<float>(k);
      climb_targets_.push_back(at + glm::vec3(kRimRadius * std::cos(a), 0.15f, kRimRadius * std::sin(a)));
    }
    climb_targets_.push_back(point + kUp * 0.2f);
    climb_target_ = 0;
    target_since_ = now;
    body_.stand();
    return false;
  }
  glm::vec3 ahead = flat(point - at);
  ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : glm::vec3(0.0f, 0.0f, 1.0f);
  if (!body_.on_ground()) {
    // Sliding back down a slope too steep to walk or jump from: cut it flat in front of the feet.
    climb_targets_ = {at + ahead * 0.5f + kUp * 0.15f, at + ahead * 0.5f + kUp * 0.9f};
    climb_target_ = 0;
    target_since_ = now;
    body_.stand();
    return false;
  }
  if (jumps_ < kJumpsBeforeDigging) {
    ++jumps_;
    body_.jump();
    return false;
  }
  // A wall too high to jump: cut a step into it, with room above for the player to stand on it.
  // The roof over the way is raised too: a jump needs room for the head.
  const glm::vec3 step = at + ahead * kStepRun + kUp * 1.0f;
  climb_targets_ = {at + kUp * 2.2f, at + ahead * 0.4f + kUp * 2.2f, step + kUp * 0.35f, step + kUp * 1.15f,
                    step + kUp * 1.95f};
  climb_target_ = 0;
  target_since_ = now;
  body_.stand();
  return false;
}

Excavation::Result Excavation::grab(DigItems& item) {
  const glm::vec3 at = item.transform().position();
  body_.dig_mode(false);
  body_.aim_eye_at(at);
  if (body_.shown(scenes::ui_path::kGrabButton)) {
    body_.stand();
    body_.click(scenes::ui_path::kGrabButton);
    return Result::Working;
  }
  const double now = work_time_;
  const float dist = glm::length(at - body_.eye());
  if (dist > 2.6f) {
    glm::vec3 stop = at - glm::normalize(flat(at - body_.feet()) + glm::vec3(1e-4f, 0, 0)) * 0.8f;
    body_.walk_towards(stop);
    return Result::Working;
  }
  body_.stand();
  // In reach but not offered: earth lies between; dig along the line of sight towards it.
  if (now - phase_since_ > 1.5) {
    if (clear(at) == Clear::Digging) return body_.energy() <= 0.0f ? Result::NeedEnergy : Result::Working;
  }
  return Result::Working;
}

bool Excavation::needs_energy() {
  return waiting_for_energy_ && body_.energy() <= 0.0f;
}

Excavation::Result Excavation::tick() {
  // Waiting for energy: nothing to do until the shovel is filled.
  if (needs_energy()) return Result::NeedEnergy;
  waiting_for_energy_ = false;
  // The excavation's own clock runs only while it works, so a wait for energy spends none of its patience.
  work_time_ += body_.engine().clock().delta();
  out_of_energy_ = false;
  Result r = work();
  if (r == Result::Working && out_of_energy_) r = Result::NeedEnergy;
  waiting_for_energy_ = r == Result::NeedEnergy;
  return r;
}

Excavation::Result Excavation::work() {
  if (phase_ == Phase::Choose) {
    body_.dig_mode(false);
    body_.stand();
    if (!choose()) return Result::Idle;
  }
  DigItems* item = current();

  // Stuck on the way for too long: a way out of its own.
  if ((phase_ == Phase::Approach || phase_ == Phase::Climb || phase_ == Phase::Ascend) &&
      work_time_ - phase_since_ > kStuckSeconds) {
    escape();
    return Result::Working;
  }
  // On the way down or at the item: it may have been taken, have run out of time, or have come loose.
  if (phase_ != Phase::Climb && phase_ != Phase::Ascend) {
    if (!item || item->phase() == DigItems::kPicked) {
      set_phase(Phase::Climb);
      return item ? Result::Grabbed : Result::Working;
    }
    if (work_time_ - item_since_ > kItemSeconds) {
      given_up_.insert(id_);
      set_phase(Phase::Climb);
      return Result::GaveUp;
    }
    if (item->exposed() && phase_ != Phase::Grab) set_phase(Phase::Grab);
  }

  switch (phase_) {
    case Phase::Choose:
      break;
    case Phase::Approach:
      approach();
      break;
    case Phase::Descend:
      descend(*item);
      break;
    case Phase::Clear:
      return loosen(*item);
    case Phase::Grab:
      return grab(*item);
    case Phase::Climb:
      climb();
      break;
    case Phase::Ascend:
      ascend();
      break;
  }
  return Result::Working;
}

void Excavation::approach() {
  body_.dig_mode(false);
  if (!climb_to(steps_[0].at)) return;
  body_.stand();
  step_ = 1;
  set_phase(step_ < steps_.size() ? Phase::Descend : Phase::Clear);
}

void Excavation::descend(DigItems& item) {
  const glm::vec3 p = steps_[step_].at;
  if (!carve(p, item.transform().position() - p)) return;
  body_.dig_mode(false);
  body_.aim_eye_at(item.transform().position());
  if (!climb_to(p)) return;
  body_.stand();
  ++step_;
  set_phase(step_ >= steps_.size() ? Phase::Clear : Phase::Descend);
}

Excavation::Result Excavation::loosen(DigItems& item) {
  // The ground round the item, nearest side first, then underneath: it comes loose once enough of
  // what holds it is gone.
  const glm::vec3 c = item.test_centre();
  const float r = item.checkRadius + 0.2f;
  glm::vec3 toward = flat(body_.feet() - c);
  toward = glm::length(toward) > 1e-3f ? glm::normalize(toward) : glm::vec3(0.0f, 0.0f, -1.0f);
  const glm::vec3 side = glm::cross(kUp, toward);
  const glm::vec3 want[] = {c + kUp * r,
                            c + toward * r,
                            c,
                            c + side * r,
                            c - side * r,
                            c - toward * r,
                            c - kUp * r,
                            c + (toward + side - kUp) * (0.6f * r),
                            c + (toward - side - kUp) * (0.6f * r),
                            c + (-toward + side - kUp) * (0.6f * r),
                            c + (-toward - side - kUp) * (0.6f * r)};
  if (target_ >= std::size(want)) {
    // Every side dug and still held: go round again.
    target_ = 0;
    return Result::Working;
  }
  const Clear res = clear(want[target_]);
  if (res == Clear::Digging) {
    body_.stand();
    if (body_.energy() <= 0.0f) return Result::NeedEnergy;
    if (work_time_ - target_since_ > kTargetSeconds) next_target();
  } else if (res == Clear::TooFar) {
    const glm::vec3 stop = c + toward * 0.7f;
    if (body_.walk_towards(stop) < 0.1f) next_target();
  } else {
    body_.stand();
    next_target();
  }
  return Result::Working;
}

void Excavation::climb() {
  body_.dig_mode(false);
  // Back up the stairs the way they were dug, to the ground where they began.
  if (step_ >= steps_.size()) step_ = steps_.empty() ? 0 : steps_.size() - 1;
  if (!steps_.empty() && !climb_to(steps_[step_].at)) return;
  if (step_ == 0 || steps_.empty()) {
    body_.stand();
    set_phase(Phase::Choose);
    return;
  }
  --step_;
  set_phase(Phase::Climb);
}

void Excavation::ascend() {
  // Up a staircase of its own (see escape), cutting each step before taking it.
  if (step_ == 0) {
    body_.stand();
    set_phase(Phase::Choose);
    return;
  }
  const glm::vec3 p = steps_[step_ - 1].at;
  if (!carve(p, p - body_.feet())) return;
  body_.dig_mode(false);
  if (!climb_to(p)) return;
  body_.stand();
  --step_;
  set_phase(Phase::Ascend);
}

}  // namespace dd::app
