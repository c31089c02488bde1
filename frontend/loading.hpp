#pragma once
// Loading: the loading screen. After the interstitial step it shows the medium banner, loads the scene
// named in SoundManager::scenename in the background while its bar follows the progress, fills the
// bar over 4 seconds and lets the loaded scene replace it. Component of the "Loading" scene.
#include <memory>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/scene_manager.hpp"
#include "platform/ui/image.hpp"

class Loading : public dd::Component {
 public:
  dd::Ref<dd::Image> fillBar;

 protected:
  void on_start() override;

 private:
  dd::Routine LoadRoutine();
  std::shared_ptr<dd::AsyncLoad> load_;
};
