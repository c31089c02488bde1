#pragma once
// MenuMusic: starts the menu music when a menu scene starts and it is not already playing, since no
// other operation starts it before the first game. Component of the main menu; main thread only.
#include "platform/core/component.hpp"

class MenuMusic : public dd::Component {
 protected:
  void on_start() override;
};
