#pragma once
// MainMenuGame: the main menu's panels (one active at a time), the play, rate, link and back
// buttons, and the interstitial on every third panel opening. Component of the "MainMenu" scene;
// main thread only.
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/scene_object.hpp"

class MainMenuGame : public dd::Component {
 public:
  std::vector<dd::Ref<dd::SceneObject>> Panels;
  int currentPanel = 0;
  int adcheck = 0;

  void Openpanel(int index);
  void PlatBtnSound();
  void BackBtn();
  void LoadScene();
  void RateUs();
  void Url(const std::string& url);
};
