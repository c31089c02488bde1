/*
 * Edits the stored options and mirrors them on the panel. The handlers for toggles, quality and
 * controls make their change and then call show(), which reads everything back, so the labels hold
 * no state of their own. Rebinding a key spans several frames: Rebind starts a capture, on_frame
 * polls for the key, and finish_rebind applies or refuses it. Meanwhile pending_ holds the action
 * being rebound, and Key::Unknown means that no capture is running.
 */
#include "frontend/options_panel.hpp"

#include <array>
#include <string_view>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/gfx/graphics_quality.hpp"
#include "platform/input/key_bindings.hpp"
#include "platform/options/options.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/slider.hpp"

namespace {

// The gamepad buttons a control can be put on, in the order a click steps through them.
constexpr std::array<std::string_view, 8> kPadButtons = {
    "a", "b", "x", "y", "back", "start", "leftshoulder", "rightshoulder"};

std::string pad_caption(std::string_view b) {
  if (b.empty()) return "-";
  if (b == "leftshoulder") return "LB";
  if (b == "rightshoulder") return "RB";
  if (b == "back") return "BACK";
  if (b == "start") return "START";
  std::string s(b);
  // Only the letters a to z are shifted, so "x" becomes "X" and other characters pass through.
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return s;
}

const char* quality_caption(int q) {
  return q <= 0 ? "LOW" : q == 1 ? "MEDIUM" : "HIGH";
}

}  // namespace

void OptionsPanel::on_start() {
  dd::PreferenceStore& prefs = dd::PreferenceStore::of(engine());
  // The sliders show the stored values before they listen, so opening the panel changes nothing.
  if (dd::Slider* s = sensitivity.get()) {
    // The option's own limits go in before its value, so the stored value is placed on the right
    // scale.
    s->set_min_value(dd::options::MouseSensitivity.min);
    s->set_max_value(dd::options::MouseSensitivity.max);
    s->set_value_without_notify(dd::options::get(prefs, dd::options::MouseSensitivity));
    dd::Ref<OptionsPanel> self(this);
    // The listener holds a Ref and tests it, so a slider that outlives the panel does not reach a
    // destroyed object.
    s->on_value_changed.add([self](float v) {
      if (self) dd::options::set(dd::PreferenceStore::of(self->engine()), dd::options::MouseSensitivity, v);
    });
  }
  if (dd::Slider* s = fieldOfView.get()) {
    s->set_min_value(dd::options::FieldOfView.min);
    s->set_max_value(dd::options::FieldOfView.max);
    s->set_whole_numbers(true);
    s->set_value_without_notify(dd::options::get(prefs, dd::options::FieldOfView));
    dd::Ref<OptionsPanel> self(this);
    s->on_value_changed.add([self](float v) {
      if (self) dd::options::set(dd::PreferenceStore::of(self->engine()), dd::options::FieldOfView, v);
    });
  }
  show();
}

void OptionsPanel::show() {
  const dd::PreferenceStore& prefs = dd::PreferenceStore::of(engine());
  if (dd::Label* l = invertY.get()) l->text = dd::options::get(prefs, dd::options::InvertY) ? "ON" : "OFF";
  if (dd::Label* l = fullscreen.get())
    l->text = dd::options::get(prefs, dd::options::Fullscreen) ? "ON" : "OFF";
  if (dd::Label* l = quality.get())
    l->text = quality_caption(static_cast<int>(dd::graphics_quality(engine())));
  // Loaded once here and used for every row, so all captions come from the same state of the
  // bindings.
  const dd::KeyBindings b = dd::KeyBindings::load(prefs);
  for (const Row& r : rows) {
    // The row whose action awaits a key shows the prompt instead of its present key.
    if (dd::Label* l = r.key.get())
      l->text = r.action == pending_ ? kPressAKey : dd::key_name(b.bound_key(r.action));
    if (dd::Label* l = r.pad.get()) l->text = pad_caption(b.bound_pad(r.action));
  }
}

void OptionsPanel::ToggleInvertY() {
  dd::PreferenceStore& prefs = dd::PreferenceStore::of(engine());
  dd::options::set(prefs, dd::options::InvertY, dd::options::get(prefs, dd::options::InvertY) ? 0 : 1);
  show();
}

void OptionsPanel::ToggleFullscreen() {
  dd::PreferenceStore& prefs = dd::PreferenceStore::of(engine());
  dd::options::set(prefs, dd::options::Fullscreen, dd::options::get(prefs, dd::options::Fullscreen) ? 0 : 1);
  show();
}

void OptionsPanel::CycleQuality() {
  // Steps through the three levels and wraps: 0, 1, 2, then (2 + 1) % 3 = 0.
  const int next = (static_cast<int>(dd::graphics_quality(engine())) + 1) % 3;
  dd::set_graphics_quality(engine(), static_cast<dd::GraphicsQuality>(next));
  show();
}

void OptionsPanel::OpenControls(bool open) {
  // Closing in the middle of a rebind must end the capture too, or the next key pressed would
  // still be taken for it. Clearing pending_ before show() also puts the row's key back in place
  // of the prompt.
  if (!open && pending_ != dd::Key::Unknown) {
    dd::Input::of(engine()).cancel_key_capture();
    pending_ = dd::Key::Unknown;
  }
  if (dd::SceneObject* c = controls.get()) c->set_active(open);
  // Removes the message of an earlier rebind, both on opening and on closing.
  if (dd::Label* h = controlsHint.get()) h->text.clear();
  show();
}

void OptionsPanel::Rebind(dd::Key action) {
  pending_ = action;
  dd::Input::of(engine()).begin_key_capture();
  if (dd::Label* h = controlsHint.get()) h->text = "Escape keeps the key it has.";
  show();
}

void OptionsPanel::finish_rebind(dd::Key pressed) {
  // Takes the action and clears pending_ in one step, so that on_frame stops polling and the
  // show() below prints the binding, not the prompt.
  const dd::Key action = std::exchange(pending_, dd::Key::Unknown);
  std::string why;
  if (pressed == dd::Key::Escape && action != dd::Key::Escape) {
    why.clear();  // Escape cancels, except for the pause action, which Escape may well be
  } else if (dd::KeyBindings::reserved(pressed)) {
    why = "P and K are kept for development.";
  } else if (!dd::KeyBindings::rebind(dd::PreferenceStore::of(engine()), action, pressed)) {
    why = "That key cannot be used.";
  }
  // After a success or a cancel the text is empty, which clears the hint that Rebind put up.
  if (dd::Label* h = controlsHint.get()) h->text = why;
  show();
}

void OptionsPanel::CyclePad(dd::Key action) {
  dd::PreferenceStore& prefs = dd::PreferenceStore::of(engine());
  const std::string now = dd::KeyBindings::load(prefs).bound_pad(action);
  size_t i = 0;
  while (i < kPadButtons.size() && kPadButtons[i] != now) ++i;
  // The remainder wraps the list: "rightshoulder" is at 7, and (7 + 1) % 8 = 0 leads back to "a".
  dd::KeyBindings::rebind_pad(prefs, action, kPadButtons[(i + 1) % kPadButtons.size()]);
  show();
}

void OptionsPanel::ResetControls() {
  dd::KeyBindings::reset(dd::PreferenceStore::of(engine()));
  show();
}

void OptionsPanel::on_frame() {
  if (pending_ == dd::Key::Unknown) return;
  // The capture may deliver nothing for many frames; until it does, pending_ stays set and the
  // prompt stays up.
  if (auto k = dd::Input::of(engine()).take_captured_key()) finish_rebind(*k);
}

void OptionsPanel::on_disable() {
  if (pending_ == dd::Key::Unknown) return;
  // The capture lives in the input system, not in this panel, so it has to be cancelled when the
  // panel goes away. With on_frame no longer polling, nothing here would collect the key.
  dd::Input::of(engine()).cancel_key_capture();
  pending_ = dd::Key::Unknown;
}
