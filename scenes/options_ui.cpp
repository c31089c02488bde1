#include "scenes/options_ui.hpp"

#include <string>

#include "frontend/options_panel.hpp"
#include "platform/input/key_bindings.hpp"
#include "platform/ui/label.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {
namespace {

// A caption on the left of a row and its control on the right, rows 64 units apart.
constexpr float kRowGap = 64.0f;

dd::Label* toggle(dd::SceneObject* parent, const std::string& name, const std::string& caption, float y,
                  int tall_row, int compact_row, std::function<void()> on_click) {
  dd::Label* c = label(parent, name + " Label", caption, {{0.5f, 0.0f}, {120, y}, {220, 40}}, 26.0f,
                       dd::TextAlign::Left);
  dd::Button* b = button(parent, name, "", {{0.5f, 0.0f}, {380, y}, {180, 48}}, std::move(on_click));
  place_settings_row(&c->object(), &b->object(), tall_row, 1, compact_row, false);
  dd::Label* l = label(&b->object(), "Text", "", {{0.5f, 0.5f}, {0, 0}, {180, 48}}, 24.0f);
  l->color = glm::vec4(0.1f, 0.07f, 0.03f, 1.0f);
  l->bold = true;
  return l;
}

void controls_page(dd::SceneObject* panel, OptionsPanel* o) {
  dd::Ref<OptionsPanel> self(o);
  dd::SceneObject* page = scenes::panel(panel, "Controls", glm::vec4(0.1f, 0.08f, 0.05f, 1.0f));
  label(page, "Heading", "CONTROLS", {{0.5f, 0.0f}, {0, 60}, {600, 60}}, 44.0f);
  label(page, "Key Heading", "KEY", {{0.5f, 0.0f}, {40, 112}, {160, 30}}, 22.0f);
  label(page, "Pad Heading", "GAMEPAD", {{0.5f, 0.0f}, {240, 112}, {200, 30}}, 22.0f);
  float y = 145.0f;
  for (const dd::BindableAction& a : dd::kBindableActions) {
    const std::string name(a.label);
    dd::SceneObject* row = rect(page, "Row " + name, {{0.5f, 0.0f}, {0, y}, {760, 34}});
    label(row, "Action", name, {{0.0f, 0.5f}, {140, 0}, {280, 34}}, 24.0f, dd::TextAlign::Left);
    const dd::Key action = a.key;
    dd::Button* k = button(row, "Key", "", {{0.5f, 0.5f}, {40, 0}, {180, 32}}, [self, action] {
      if (self) self->Rebind(action);
    });
    dd::Button* p = button(row, "Pad", "", {{0.5f, 0.5f}, {240, 0}, {160, 32}}, [self, action] {
      if (self) self->CyclePad(action);
    });
    auto caption = [](dd::Button* b, glm::vec2 size) {
      dd::Label* l = label(&b->object(), "Text", "", {{0.5f, 0.5f}, {0, 0}, size}, 20.0f);
      l->color = glm::vec4(0.1f, 0.07f, 0.03f, 1.0f);
      l->bold = true;
      return l;
    };
    o->rows.push_back({action, caption(k, {180, 32}), caption(p, {160, 32})});
    y += 36.0f;
  }
  o->controlsHint = label(page, "Hint", "", {{0.5f, 0.0f}, {0, y - 2}, {760, 26}}, 20.0f);
  button(page, "Reset", "DEFAULTS", {{0.5f, 1.0f}, {-130, -88}, {220, 48}}, [self] {
    if (self) self->ResetControls();
  });
  button(page, "Back", "BACK", {{0.5f, 1.0f}, {130, -88}, {220, 48}}, [self] {
    if (self) self->OpenControls(false);
  });
  page->set_active(false);
  o->controls = page;
}

}  // namespace

void place_settings_row(dd::SceneObject* caption, dd::SceneObject* control, int tall_row, int column,
                        int compact_row, bool slider) {
  // Rows a fingertip apart. The tall column starts under the heading. The compact columns keep to the
  // right of the screen round its middle, clear of the banners above and below them and of the medium
  // banner that the pause panel shows in the bottom-left corner.
  constexpr float kGap = 66.0f, kHigh = 60.0f;
  const glm::vec2 size{slider ? 200.0f : 180.0f, slider ? 30.0f : kHigh};
  const float tall_y = 190.0f + kGap * static_cast<float>(tall_row);
  const float compact_y = kGap * (static_cast<float>(compact_row) - 1.5f);
  // A column's left edge from the screen's right; these places give right edges (the anchor is the
  // pivot).
  const float column_x = column == 0 ? -700.0f : -350.0f;
  if (!caption) {
    place_for(control, dd::UiForm::Tall, {{0.5f, 0.0f}, {0, tall_y}, {360, kHigh}});
    place_for(control, dd::UiForm::Compact, {{1.0f, 0.5f}, {column_x + 310, compact_y}, {310, kHigh}});
    return;
  }
  place_for(caption, dd::UiForm::Tall, {{0.5f, 0.0f}, {-110, tall_y}, {200, 40}});
  place_for(control, dd::UiForm::Tall, {{0.5f, 0.0f}, {120, tall_y}, size});
  place_for(caption, dd::UiForm::Compact, {{1.0f, 0.5f}, {column_x + 140, compact_y}, {140, 40}});
  place_for(control, dd::UiForm::Compact, {{1.0f, 0.5f}, {column_x + 310, compact_y}, {160, size.y}});
}

void place_settings_frame(dd::SceneObject* heading, dd::SceneObject* back) {
  place_for(heading, dd::UiForm::Tall, {{0.5f, 0.0f}, {0, 120}, {440, 60}});
  place_for(heading, dd::UiForm::Compact, {{1.0f, 0.5f}, {-140, -160}, {500, 50}});
  // Under the last row: the lower part of a phone held upright goes to the medium banner in the game.
  place_for(back, dd::UiForm::Tall, {{0.5f, 0.0f}, {0, 190.0f + 8 * 66.0f}, {220, 60}});
  // Beside the top banner, since the rows fill a short screen down to the bottom one.
  place_for(back, dd::UiForm::Compact, {{0.0f, 0.0f}, {130, 45}, {220, 60}});
}

OptionsPanel* add_player_options(dd::SceneObject* panel) {
  auto* o = panel->add_component<OptionsPanel>();
  dd::Ref<OptionsPanel> self(o);
  // The right half: look, display and controls. Rows from 170 units down, clear of the heading.
  float y = 170.0f;
  dd::Label* c = label(panel, "Sensitivity Label", "Look speed", {{0.5f, 0.0f}, {120, y}, {220, 40}}, 26.0f,
                       dd::TextAlign::Left);
  o->sensitivity = slider(panel, "Sensitivity", {{0.5f, 0.0f}, {380, y}, {220, 26}}, 0.2f, 4.0f, 1.0f);
  place_settings_row(&c->object(), &o->sensitivity->object(), 2, 0, 2, true);
  y += kRowGap;
  c = label(panel, "Field Of View Label", "Field of view", {{0.5f, 0.0f}, {120, y}, {220, 40}}, 26.0f,
            dd::TextAlign::Left);
  o->fieldOfView = slider(panel, "Field Of View", {{0.5f, 0.0f}, {380, y}, {220, 26}}, 50.0f, 100.0f, 60.0f);
  place_settings_row(&c->object(), &o->fieldOfView->object(), 3, 0, 3, true);
  y += kRowGap;
  o->invertY = toggle(panel, "Invert Y", "Invert look", y, 4, 0, [self] {
    if (self) self->ToggleInvertY();
  });
  y += kRowGap;
  o->fullscreen = toggle(panel, "Fullscreen", "Fullscreen", y, 5, 1, [self] {
    if (self) self->ToggleFullscreen();
  });
  y += kRowGap;
  o->quality = toggle(panel, "Graphics", "Graphics", y, 6, 2, [self] {
    if (self) self->CycleQuality();
  });
  y += kRowGap;
  dd::Button* controls =
      button(panel, "Controls Button", "CONTROLS", {{0.5f, 0.0f}, {290, y}, {360, 48}}, [self] {
        if (self) self->OpenControls(true);
      });
  place_settings_row(nullptr, &controls->object(), 7, 1, 3, false);
  controls_page(panel, o);
  return o;
}

}  // namespace scenes
