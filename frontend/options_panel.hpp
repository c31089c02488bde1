#pragma once
// OptionsPanel: the options a player expects, on the settings panels beside Music and Sound: look
// sensitivity, invert Y, field of view, fullscreen, graphics quality, and a controls page where each
// action's key is rebound by pressing the new one (and its gamepad button chosen from the list). It
// shows what is stored and stores what the player changes; the window applies the options. Keys and
// ranges come from platform/options and platform/input/key_bindings. Component of a settings panel;
// main thread only.
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/input/input.hpp"

namespace dd {
class Label;
class SceneObject;
class Slider;
}  // namespace dd

class OptionsPanel : public dd::Component {
 public:
  static constexpr const char* kPressAKey = "Press a key...";

  struct Row {
    dd::Key action;
    dd::Ref<dd::Label> key;  // the bound key's name
    dd::Ref<dd::Label> pad;  // the bound gamepad button
  };

  // ---- scene settings ----
  dd::Ref<dd::Slider> sensitivity;
  dd::Ref<dd::Slider> fieldOfView;
  dd::Ref<dd::Label> invertY;  // the toggles' captions: "ON" / "OFF"
  dd::Ref<dd::Label> fullscreen;
  dd::Ref<dd::Label> quality;         // "LOW" / "MEDIUM" / "HIGH"
  dd::Ref<dd::SceneObject> controls;  // the controls page
  dd::Ref<dd::Label> controlsHint;    // says what a refused key was
  std::vector<Row> rows;

  // ---- operations (bound to the panel's buttons) ----
  void ToggleInvertY();
  void ToggleFullscreen();
  void CycleQuality();
  void OpenControls(bool open);
  void Rebind(dd::Key action);  // waits for the next key pressed
  void CyclePad(dd::Key action);
  void ResetControls();

  bool waiting_for_key() const { return pending_ != dd::Key::Unknown; }

 protected:
  void on_start() override;
  void on_frame() override;
  void on_disable() override;

 private:
  void show();
  void finish_rebind(dd::Key pressed);
  dd::Key pending_ = dd::Key::Unknown;
};
