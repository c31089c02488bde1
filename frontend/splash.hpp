#pragma once
// Splash: the splash screen's bar fills over 4 seconds, then the main menu loads. Component of the
// splash scene; main thread only.
#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/ui/image.hpp"

class Splash : public dd::Component {
 public:
  dd::Ref<dd::Image> fill;

 protected:
  void on_start() override;
};
