#pragma once
// InteractCallEvent: runs a list of actions bound in the scene when InteractCall() is invoked (an other
// item's grab, a button). It has no behaviour of its own. Owned by its object; main thread only.
#include "platform/core/component.hpp"
#include "platform/core/event.hpp"

class InteractCallEvent : public dd::Component {
 public:
  dd::Event<> interactEvent;

  void InteractCall() { interactEvent.invoke(); }
};
