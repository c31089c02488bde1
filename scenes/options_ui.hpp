#pragma once
// The options part of a settings panel (the main menu's and the game's): look sensitivity and field
// of view sliders, invert Y, fullscreen and graphics-quality toggles, and a controls page to rebind
// every action's key and gamepad button. Builds the widgets under `panel` in the right half of it
// (the volumes sit in the left half) and the OptionsPanel that binds them. Call it after the panel's
// own buttons: the controls page must be drawn over them. Main thread; scene builds.
namespace dd {
class SceneObject;
}
class OptionsPanel;

namespace scenes {

OptionsPanel* add_player_options(dd::SceneObject* panel);

}  // namespace scenes
