#pragma once
// ItemDetect: the player's sense for items and the bag. Every frame it casts a ray from its own
// position along its forward axis; a grabbable item it meets is outlined and named and the grab
// control shown, and the "Interact" button collects it while the bag has room. It owns the bag's
// capacity and fill ("BagCapacity", "BagFill") with their bar and text. Lives on the player's view
// object; main thread only.
#include <cstdint>
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

class DigItems;
class ObjectOutline;
namespace dd {
class Label;
class SceneObject;
class Slider;
class Toast;
}  // namespace dd

class ItemDetect : public dd::Component {
 public:
  static constexpr const char* kBagFullText = "Inventory full. Sell items before collecting more.";

  // ---- scene settings ----
  float rayDistance = 3.0f;
  uint32_t interactLayers = 0;
  std::string interactTag;
  dd::Ref<dd::SceneObject> GrabButton;
  dd::Ref<dd::Label> Name_Display;
  dd::Ref<dd::Label> Inform;
  dd::Ref<dd::Slider> BagBar;
  dd::Ref<dd::Label> BagInfo;
  dd::Ref<dd::Toast> Collected;  // "+1 Rusty Coin" for every item that goes into the bag

  // ---- the bag ----
  int FillBag() const { return bagfill; }
  void FillBag(int v);
  void IncreaseCapacity(int a);
  int capacity() const { return bagcap; }

  // The item under the ray this frame, when it is grabbable (null otherwise).
  DigItems* aimed_item() const;
  ObjectOutline* lit_outline() const { return _outline.get(); }

 protected:
  void on_start() override;
  void on_frame() override;

 private:
  void switch_off();
  void aim_at(DigItems& item);
  void collect(DigItems& item);

  int bagcap = 5;
  int bagfill = 0;
  dd::Ref<ObjectOutline> _outline;
};
