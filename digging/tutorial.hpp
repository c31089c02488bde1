#pragma once
// Tutorial: leads a first-time player to a marked dig spot (an indicator marker and a cross on the
// ground) and finishes for good, stored under "DigTutorial", once Dig() is called within 2 units of
// it. A component of the game scene; main thread only.
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace dd {
class IndicatorMarker;
class SceneObject;
}  // namespace dd

class Tutorial : public dd::Component {
 public:
  // Scene settings.
  dd::Ref<dd::IndicatorMarker> DigPoint;
  dd::Ref<dd::SceneObject> Cross;

  // Bound in the scene (an event of the dig).
  void Dig();

 protected:
  void on_create() override;

 private:
  bool isDone = false;  // finished in an earlier run
};
