#pragma once
// FormPages: on a screen of one form (a phone held upright) a panel too big for it shows one of its
// pages at a time, picked by a tab button per page, which shows only then; the other pages are hidden
// (laid out and running, neither drawn nor hit). On every other form all pages show and the tabs
// hide. The tab of the page shown takes the selected colour. A page is one object or several (widgets
// that keep their own place in the panel, so their paths stay as they are). Component on the panel;
// main thread only.
#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/ui/ui_placement.hpp"

namespace dd {

class SceneObject;

class FormPages : public Component {
 public:
  UiForm form = UiForm::Tall;
  std::vector<std::vector<Ref<SceneObject>>> pages;  // the objects of each page
  std::vector<Ref<SceneObject>> tabs;                // tab i shows page i
  glm::vec4 tab_colour{0.4f, 0.32f, 0.22f, 1.0f};
  glm::vec4 selected_colour{0.98f, 0.78f, 0.3f, 1.0f};

  void show(size_t page);
  size_t shown() const { return shown_; }
  // Hides and shows pages and tabs for the screen as it is now.
  void apply();

 protected:
  void on_enable() override { apply(); }
  void on_frame() override { apply(); }

 private:
  size_t shown_ = 0;
};

}  // namespace dd
