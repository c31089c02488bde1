#pragma once
// DigItemManager: the game scene's registry of buried items (list index = ID = stored key "Item" + ID)
// and the paid hint viewer. When created it restores every item's stored phase; ViewItems() asks for a
// rewarded ad and, on the reward, outlines up to 10 still hidden items for 14 seconds with a countdown.
// One per game scene; main thread only.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

class DigItems;
namespace dd {
class Button;
class Label;
class SceneObject;
}  // namespace dd

class DigItemManager : public dd::Component {
 public:
  static constexpr int kMaxRevealed = 10;
  static constexpr int kRevealSeconds = 14;

  // ---- scene settings ----
  std::vector<dd::Ref<DigItems>> _items;
  dd::Ref<dd::Label> TimerTxt;
  dd::Ref<dd::SceneObject> TimerTxtparent;
  dd::Ref<dd::Button> ViewBtn;

  // Bound to the hint button.
  void ViewItems();
  // The reward action of ViewItems: outlines up to 10 hidden items and starts the countdown.
  void reveal();

  // ---- read access for tests, snapshots and the bot ----
  bool viewing() const { return isView; }
  const std::vector<dd::Ref<DigItems>>& revealed() const { return dig; }

 protected:
  void on_create() override;

 private:
  void end_reveal();

  std::vector<dd::Ref<DigItems>> dig;
  bool isView = false;
};
