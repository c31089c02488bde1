#pragma once
// The UI paths that the bot, the scenario runner and the tests reach the scenes' widgets by. The scene
// builders name each widget after the last part of its path (ui_name), so a renamed widget is renamed
// everywhere at once.
#include <string>
#include <string_view>

namespace scenes::ui_path {

inline constexpr const char* kCanvas = "Canvas";

// The menus.
inline constexpr const char* kMainPanel = "Canvas/Main Panel";
inline constexpr const char* kPlay = "Canvas/Main Panel/Play";
inline constexpr const char* kHowToPlay = "Canvas/Main Panel/How To Play";
inline constexpr const char* kHowToPlayPanel = "Canvas/How To Play Panel";
inline constexpr const char* kHowToPlayBack = "Canvas/How To Play Panel/Back";

// The digging game's HUD.
inline constexpr const char* kEnergy = "Canvas/Energy";
inline constexpr const char* kEnergyTxt = "Canvas/EnergyTxt";
inline constexpr const char* kRefillAdBtn = "Canvas/RefillAdBtn";
inline constexpr const char* kBagInfo = "Canvas/BagInfo";
inline constexpr const char* kDigOn = "Canvas/DigOn";
inline constexpr const char* kGrabButton = "Canvas/GrabButton";
inline constexpr const char* kHintTimer = "Canvas/HintTimer";
inline constexpr const char* kPauseBtn = "Canvas/PauseBtn";

// The digging game's panels (the settings panel is also the main menu's).
inline constexpr const char* kSellShop = "Canvas/SellShop";
inline constexpr const char* kPausePanel = "Canvas/Pause Panel";
inline constexpr const char* kPauseSettings = "Canvas/Pause Panel/Settings";
inline constexpr const char* kPauseResume = "Canvas/Pause Panel/Resume";
inline constexpr const char* kSettingsPanel = "Canvas/Settings Panel";
inline constexpr const char* kSettingsBack = "Canvas/Settings Panel/Back";
inline constexpr const char* kMusic = "Canvas/Settings Panel/Music";
inline constexpr const char* kSound = "Canvas/Settings Panel/Sound";
inline constexpr const char* kAdBreak = "Canvas/AdBreak";
inline constexpr const char* kAdBreakContinue = "Canvas/AdBreak/Box/Continue";

// The name a builder gives the widget at `path`: its last part.
inline std::string ui_name(std::string_view path) {
  return std::string(path.substr(path.rfind('/') + 1));
}

// `child` (a path relative to the widget at `path`) as a full path.
inline std::string ui_child(std::string_view path, std::string_view child) {
  return std::string(path) + "/" + std::string(child);
}

}  // namespace scenes::ui_path
