#include "scenes/options_ui.hpp"

#include <string>

#include "frontend/options_panel.hpp"
#include "platform/input/key_bindings.hpp"
#include "platform/ui/form_pages.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/scroll_view.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {
namespace {

// A caption on the left of a row and its control on the right, rows 64 units apart.
constexpr float kRowGap = 64.0f;

dd::Label* toggle(dd::SceneObject* parent, const std::string& name, const std::string& caption, float y,
                  int tall_row, int compact_row, std::function<void()> on_click) {
  dd::Label* c = label(parent, name + " Label", caption, {{0.5f, 0.0f}, {120, y + 4}, {220, 40}}, 26.0f,
                       dd::TextAlign::Left);
  dd::Button* b = button(parent, name, "", {{0.5f, 0.0f}, {380, y}, {180, 48}}, std::move(on_click));
  place_settings_row(&c->object(), &b->object(), tall_row, 1, compact_row, false);
  dd::Label* l = label(&b->object(), "Text", "", {{0.5f, 0.5f}, {0, 0}, {180, 48}}, 24.0f);
  l->color = glm::vec4(0.1f, 0.07f, 0.03f, 1.0f);
  l->bold = true;
  return l;
}

// The controls page's rows on each form: the action's name and its key and pad buttons, by left edge
// and width within a row. The rows are taller than a fingertip where the layout is for fingers.
struct ControlColumns {
  float row_w, row_h, action_x, action_w, key_x, key_w, pad_x, pad_w;
};
constexpr ControlColumns kWideColumns{700, 34, 40, 220, 270, 180, 480, 160};
constexpr ControlColumns kCompactColumns{628, 60, 8, 186, 204, 200, 414, 200};
constexpr ControlColumns kTallColumns{460, 60, 4, 166, 176, 136, 318, 136};
// The rows' view is wider by a gutter for its scroll bar.
constexpr float kGutter = 12.0f;

Place in_row(const ControlColumns& c, float x, float w) {
  return {{0.0f, 0.5f}, {x, 0}, {w, c.row_h}};
}

// The rows scroll where every action does not fit: on a compact screen they keep to the right, clear
// of the medium banner in the bottom-left corner, with DEFAULTS in the top-right corner and BACK where
// the settings panel has its own; on a tall one they run between the heading and the buttons, above
// that banner.
void controls_page(dd::SceneObject* panel, OptionsPanel* o) {
  dd::Ref<OptionsPanel> self(o);
  dd::SceneObject* page = scenes::panel(panel, "Controls", glm::vec4(0.1f, 0.08f, 0.05f, 1.0f));
  dd::Label* heading = label(page, "Heading", "CONTROLS", {{0.5f, 0.0f}, {0, 56}, {600, 52}}, 44.0f);
  place_for(heading, dd::UiForm::Compact, {{1.0f, 0.5f}, {-140, -160}, {500, 50}});
  place_for(heading, dd::UiForm::Tall, {{0.5f, 0.0f}, {0, 88}, {440, 56}});

  // Where the rows' viewport sits on each form; the column headings stand over its key and pad columns.
  // The viewport's left edge, from the centre (from the right edge on a compact screen). A wide screen's
  // list stands a little right of the middle, clear of the medium banner.
  constexpr float kWideLeft = -310.0f, kCompactLeft = -650.0f, kTallLeft = -236.0f;
  const float wide_rows = static_cast<float>(dd::kBindableActions.size()) * (kWideColumns.row_h + 2.0f);
  dd::SceneObject* rows = rect(page, "Rows",
                               {{0.5f, 0.0f},
                                {kWideLeft + (kWideColumns.row_w + kGutter) * 0.5f, 145},
                                {kWideColumns.row_w + kGutter, wide_rows}});
  place_for(rows, dd::UiForm::Compact, {{1.0f, 0.5f}, {-10, 22}, {kCompactColumns.row_w + kGutter, 256}});
  place_for(rows, dd::UiForm::Tall, {{0.5f, 0.0f}, {0, 180}, {kTallColumns.row_w + kGutter, 248}});
  rows->add_component<dd::Image>()->color = glm::vec4(0.0f, 0.0f, 0.0f, 0.25f);
  auto* scroll = rows->add_component<dd::ScrollView>();
  dd::SceneObject* content = rect(rows, "Content", {{0, 0}, {0, 0}, {kWideColumns.row_w, 0}});
  place_for(content, dd::UiForm::Compact, {{0, 0}, {0, 0}, {kCompactColumns.row_w, 0}});
  place_for(content, dd::UiForm::Tall, {{0, 0}, {0, 0}, {kTallColumns.row_w, 0}});
  auto* layout = content->add_component<dd::LayoutGroup>();
  layout->spacing = 2.0f;
  layout->padding = glm::vec4(0.0f);
  scroll->set_content(content);

  struct Column {
    const char* name;
    const char* text;
    float ControlColumns::*x;
    float ControlColumns::*w;
  };
  for (const Column& c : {Column{"Key Heading", "KEY", &ControlColumns::key_x, &ControlColumns::key_w},
                          Column{"Pad Heading", "GAMEPAD", &ControlColumns::pad_x, &ControlColumns::pad_w}}) {
    auto centre = [&](const ControlColumns& f, float left) { return left + f.*c.x + f.*c.w * 0.5f; };
    dd::Label* l =
        label(page, c.name, c.text, {{0.5f, 0.0f}, {centre(kWideColumns, kWideLeft), 112}, {200, 30}}, 22.0f);
    // Right edges on a compact screen, where the anchor is the right-hand middle.
    place_for(l, dd::UiForm::Compact,
              {{1.0f, 0.5f}, {centre(kCompactColumns, kCompactLeft) + 100.0f, -118}, {200, 24}});
    place_for(l, dd::UiForm::Tall, {{0.5f, 0.0f}, {centre(kTallColumns, kTallLeft), 150}, {140, 28}});
  }

  for (const dd::BindableAction& a : dd::kBindableActions) {
    const std::string name(a.label);
    dd::SceneObject* row =
        rect(content, "Row " + name, {{0, 0}, {0, 0}, {kWideColumns.row_w, kWideColumns.row_h}});
    place_for(row, dd::UiForm::Compact, {{0, 0}, {0, 0}, {kCompactColumns.row_w, kCompactColumns.row_h}});
    place_for(row, dd::UiForm::Tall, {{0, 0}, {0, 0}, {kTallColumns.row_w, kTallColumns.row_h}});
    auto columns = [&](dd::SceneObject* o, float ControlColumns::*x, float ControlColumns::*w) {
      place_for(o, dd::UiForm::Compact, in_row(kCompactColumns, kCompactColumns.*x, kCompactColumns.*w));
      place_for(o, dd::UiForm::Tall, in_row(kTallColumns, kTallColumns.*x, kTallColumns.*w));
    };
    dd::Label* action =
        label(row, "Action", name, in_row(kWideColumns, kWideColumns.action_x, kWideColumns.action_w), 24.0f,
              dd::TextAlign::Left);
    columns(&action->object(), &ControlColumns::action_x, &ControlColumns::action_w);
    const dd::Key key = a.key;
    auto caption = [](dd::Button* b) {
      dd::Label* l = label(&b->object(), "Text", "", {{0.0f, 0.0f}, {0, 0}, {0, 0}}, 20.0f);
      l->object().get_component<dd::UiRect>()->stretch();
      l->color = glm::vec4(0.1f, 0.07f, 0.03f, 1.0f);
      l->bold = true;
      return l;
    };
    dd::Button* k =
        button(row, "Key", "", in_row(kWideColumns, kWideColumns.key_x, kWideColumns.key_w), [self, key] {
          if (self) self->Rebind(key);
        });
    columns(&k->object(), &ControlColumns::key_x, &ControlColumns::key_w);
    dd::Button* p =
        button(row, "Pad", "", in_row(kWideColumns, kWideColumns.pad_x, kWideColumns.pad_w), [self, key] {
          if (self) self->CyclePad(key);
        });
    columns(&p->object(), &ControlColumns::pad_x, &ControlColumns::pad_w);
    o->rows.push_back({key, caption(k), caption(p)});
  }

  o->controlsHint = label(page, "Hint", "", {{0.5f, 0.0f}, {40, 145 + wide_rows + 2}, {700, 26}}, 20.0f);
  place_for(o->controlsHint.get(), dd::UiForm::Compact, {{1.0f, 0.5f}, {-10, 165}, {640, 26}});
  place_for(o->controlsHint.get(), dd::UiForm::Tall, {{0.5f, 0.0f}, {0, 432}, {470, 26}});
  dd::Button* reset = button(page, "Reset", "DEFAULTS", {{0.5f, 1.0f}, {-130, -88}, {220, 48}}, [self] {
    if (self) self->ResetControls();
  });
  place_for(reset, dd::UiForm::Compact, {{1.0f, 0.0f}, {-10, 8}, {220, 60}});
  place_for(reset, dd::UiForm::Tall, {{0.5f, 0.0f}, {-118, 466}, {220, 60}});
  dd::Button* back = button(page, "Back", "BACK", {{0.5f, 1.0f}, {130, -88}, {220, 48}}, [self] {
    if (self) self->OpenControls(false);
  });
  place_for(back, dd::UiForm::Compact, {{0.0f, 0.0f}, {130, 45}, {220, 60}});
  place_for(back, dd::UiForm::Tall, {{0.5f, 0.0f}, {118, 466}, {220, 60}});
  page->set_active(false);
  o->controls = page;
}

}  // namespace

namespace {

// A tall screen shows the settings rows four at a time, on two pages picked by tabs under the heading:
// a phone's lower part goes to the medium banner that the game's pause shows.
constexpr int kRowsPerPage = 4;
constexpr float kRowStep = 66.0f, kRowHigh = 60.0f, kTallRowsTop = 216.0f;

dd::FormPages& settings_pages(dd::SceneObject* panel) {
  auto* pages = panel->get_component<dd::FormPages>();
  if (!pages) {
    pages = panel->add_component<dd::FormPages>();
    pages->pages.resize(2);
  }
  return *pages;
}

}  // namespace

void place_settings_row(dd::SceneObject* caption, dd::SceneObject* control, int tall_row, int column,
                        int compact_row, bool slider) {
  // Rows a fingertip apart. The compact columns keep to the right of the screen round its middle, clear
  // of the banners above and below them and of the medium banner in the bottom-left corner.
  const glm::vec2 size{slider ? 200.0f : 180.0f, slider ? 30.0f : kRowHigh};
  auto& page = settings_pages(control->parent()).pages.at(static_cast<size_t>(tall_row / kRowsPerPage));
  const float tall_y = kTallRowsTop + kRowStep * static_cast<float>(tall_row % kRowsPerPage);
  const float compact_y = kRowStep * (static_cast<float>(compact_row) - 1.5f);
  // A column's left edge from the screen's right; these places give right edges (the anchor is the
  // pivot). The caption takes 170 units, enough for the longest one on a single line.
  const float column_x = column == 0 ? -700.0f : -350.0f;
  page.emplace_back(control);
  if (!caption) {
    place_for(control, dd::UiForm::Tall, {{0.5f, 0.0f}, {0, tall_y}, {360, kRowHigh}});
    place_for(control, dd::UiForm::Compact, {{1.0f, 0.5f}, {column_x + 330, compact_y}, {330, kRowHigh}});
    return;
  }
  page.emplace_back(caption);
  // A slider's knob stands out of its bar by three quarters of the bar's height each way, so a slider
  // keeps that much further from its caption, the next column and the screen's edge.
  const float knob = slider ? size.y * 0.75f : 0.0f;
  // Caption and control centred on the row.
  place_for(caption, dd::UiForm::Tall, {{0.5f, 0.0f}, {-110, tall_y + (kRowHigh - 40.0f) * 0.5f}, {200, 40}});
  place_for(
      control, dd::UiForm::Tall,
      {{0.5f, 0.0f}, {120 - knob * 0.5f, tall_y + (kRowHigh - size.y) * 0.5f}, {size.x - knob, size.y}});
  place_for(caption, dd::UiForm::Compact, {{1.0f, 0.5f}, {column_x + 170, compact_y}, {170, 40}});
  place_for(control, dd::UiForm::Compact,
            {{1.0f, 0.5f}, {column_x + 330 - knob, compact_y}, {150 - 2 * knob, size.y}});
}

void place_settings_frame(dd::SceneObject* heading, dd::SceneObject* back) {
  place_for(heading, dd::UiForm::Tall, {{0.5f, 0.0f}, {0, 84}, {440, 56}});
  place_for(heading, dd::UiForm::Compact, {{1.0f, 0.5f}, {-140, -160}, {500, 50}});
  // Under the page's last row, above the medium banner.
  place_for(back, dd::UiForm::Tall,
            {{0.5f, 0.0f}, {0, kTallRowsTop + kRowsPerPage * kRowStep}, {220, kRowHigh}});
  // Beside the top banner, since the rows fill a short screen down to the bottom one.
  place_for(back, dd::UiForm::Compact, {{0.0f, 0.0f}, {130, 45}, {220, kRowHigh}});

  // The tabs, shown on a tall screen only.
  dd::SceneObject* panel = heading->parent();
  dd::FormPages& pages = settings_pages(panel);
  dd::Ref<dd::FormPages> pages_ref(&pages);
  const char* captions[] = {"SOUND & LOOK", "SCREEN & KEYS"};
  for (size_t i = 0; i < pages.pages.size(); ++i) {
    const float x = (static_cast<float>(i) - 0.5f) * 230.0f;
    dd::Button* tab = button(panel, i == 0 ? "Sound Tab" : "Screen Tab", captions[i],
                             {{0.5f, 0.0f}, {x, kTallRowsTop - 68.0f}, {220, kRowHigh}}, [pages_ref, i] {
                               if (pages_ref) pages_ref->show(i);
                             });
    pages.tabs.emplace_back(&tab->object());
  }
}

OptionsPanel* add_player_options(dd::SceneObject* panel) {
  auto* o = panel->add_component<OptionsPanel>();
  dd::Ref<OptionsPanel> self(o);
  // The right half: look, display and controls. Rows from 170 units down, clear of the heading.
  float y = 170.0f;
  dd::Label* c = label(panel, "Sensitivity Label", "Look speed", {{0.5f, 0.0f}, {120, y}, {220, 40}}, 26.0f,
                       dd::TextAlign::Left);
  o->sensitivity = slider(panel, "Sensitivity", {{0.5f, 0.0f}, {380, y + 7}, {220, 26}}, 0.2f, 4.0f, 1.0f);
  place_settings_row(&c->object(), &o->sensitivity->object(), 2, 0, 2, true);
  y += kRowGap;
  c = label(panel, "Field Of View Label", "Field of view", {{0.5f, 0.0f}, {120, y}, {220, 40}}, 26.0f,
            dd::TextAlign::Left);
  o->fieldOfView =
      slider(panel, "Field Of View", {{0.5f, 0.0f}, {380, y + 7}, {220, 26}}, 50.0f, 100.0f, 60.0f);
  place_settings_row(&c->object(), &o->fieldOfView->object(), 4, 0, 3, true);
  y += kRowGap;
  o->invertY = toggle(panel, "Invert Y", "Invert look", y, 3, 0, [self] {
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
