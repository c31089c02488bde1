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

// Where a settings row goes on other screens than 16:9 (see UiPlacement): on a tall one every row
// down one column (`tall_row` from the top); on a compact one (a short or narrow wide screen) in two
// columns of four (`column`, `compact_row`). The caption sits left of its control, which is made tall
// enough for a fingertip; a control without a caption (`caption` null) spans the row.
void place_settings_row(dd::SceneObject* caption, dd::SceneObject* control, int tall_row, int column,
                        int compact_row, bool slider);
// The settings panel's heading and back button on those screens.
void place_settings_frame(dd::SceneObject* heading, dd::SceneObject* back);

}  // namespace scenes
