#pragma once
// Settings: the pause / settings panels of the main menu and the game. Binds the volume sliders to
// the stored volumes, pauses the game while a panel is open outside the main menu, and leads back to
// the menu through the loading screen, persisting the dug terrain on the way. Main thread only.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/terrain/terrain_dig_service.hpp"
#include "platform/ui/slider.hpp"

class Settings : public dd::Component {
 public:
  dd::Ref<dd::Slider> volumeSlider;
  dd::Ref<dd::Slider> musicSlider;
  dd::Ref<dd::TerrainDigService> terrainRuntime;
  std::vector<dd::Ref<dd::SceneObject>> Panel;

  void SetMusic();
  void SetSound();
  void OpenPanel(int index);
  void ClosePanel(bool secondOpen);
  void MainMenuExit();

  dd::SceneObject* open_panel() const { return previouspanel.get(); }

 protected:
  void on_start() override;
  void on_quit() override;

 private:
  bool in_scene(const char* name) const;
  dd::Ref<dd::SceneObject> previouspanel;
};
