#pragma once
// DigItems: a treasure buried in the terrain (or an "other item" that is only grabbed). Each frame it
// tests a small volume around itself against the terrain's surface colliders and moves from hidden to
// reached (shown, held) to exposed (free under physics, grabbable); the phase is stored under
// "Item" + ID. Owned by the item's object; main thread only.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "platform/audio/audio_clip.hpp"
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/ref.hpp"

class ObjectOutline;
namespace dd {
class IndicatorMarker;
class RigidBody;
class TerrainDigService;
}  // namespace dd

class DigItems : public dd::Component {
 public:
  // Stored phases under "Item" + ID.
  static constexpr int kHidden = 0;
  static constexpr int kReached = 1;
  static constexpr int kExposed = 2;
  static constexpr int kPicked = 3;

  // ---- scene settings ----
  bool isOtherItem = false;
  dd::Event<> OtherInteract;  // run when an other item is grabbed
  std::string ItemName;
  dd::Ref<ObjectOutline> Outline;
  float checkRadius = 1.5f;
  uint32_t terrainLayer = 0;  // layer mask of the terrain's colliders
  bool isGrabable = false;
  bool isBoxCollider = false;
  glm::vec3 ColliderSize{1.0f, 1.0f, 1.0f};      // half extents along the item's own axes
  glm::vec3 ColliderPosition{0.0f, 0.0f, 0.0f};  // world-axis offset of the test centre
  dd::AudioClip FindSting;  // played once when the item comes loose in play (not when restored)
  dd::Ref<dd::IndicatorMarker> HintMarker;  // shown with the outline while the hint viewer shows the item

  // ---- operations ----
  void SetData(int id, int val);
  void PickItem();
  bool ViewHint(bool val);

  // The registry's record of an item picked up in an earlier run: it keeps its ID and phase for
  // snapshots, and nothing else changes (its object is simply left inactive).
  void MarkPicked(int id) {
    ID = id;
    phase_ = kPicked;
  }

  // ---- read access for the registry, snapshots and the bot ----
  int id() const { return ID; }
  bool appeared() const { return isAppear; }
  bool exposed() const { return isExposed; }
  // The phase last stored under "Item" + ID (or restored by SetData); other items stay hidden.
  int phase() const { return phase_; }
  // The centre of the test volume in world space.
  glm::vec3 test_centre() const;
  // True when no terrain surface passes through the test volume.
  bool covered_test_free() const;
  // True when the test volume's centre lies in air that digging made (not in natural air).
  bool in_dug_out_air();
  // How the detector names this item in its log ("Chest (DigItems)").
  std::string text_form() const;

 protected:
  void on_frame() override;

 private:
  void store_phase(int val);
  void log_box_contacts(bool free) const;
  void set_model_active(bool on) const;
  void enable_collider() const;
  void set_kinematic(bool on);
  bool in_open_air() const;
  // Whether the covered test would answer as it did last frame: neither the terrain's colliders nor
  // the test volume moved or changed since. Remembers the state for the next frame.
  bool test_unchanged();

  bool isAppear = false;
  bool isExposed = false;
  bool restoredFree = false;  // restored as exposed; the first frame decides whether it may fall
  dd::Ref<dd::RigidBody> rb;
  dd::Ref<dd::TerrainDigService> ground_;
  bool ground_looked_up_ = false;
  bool tested_ = false;
  uint64_t tested_revision_ = 0;
  glm::vec3 tested_centre_{0.0f};
  glm::quat tested_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  int ID = 0;
  int phase_ = kHidden;
};
