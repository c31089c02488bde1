// The scene flow of the real game, run headless from the command line: the whole round from the
// consent gate into the game and back to the menu, with the house ads and without them; the menu's
// interstitial on every third panel opening; the in-game panels stopping and restarting game time;
// a scenario that names its bad line.
#include <gtest/gtest.h>

#include "scenes/ui_paths.hpp"
#include "tests/app/game_process.hpp"

namespace dd::test {
namespace {

struct CycleCase {
  const char* name;
  const char* ads;                 // --ads, "" for the network's defaults
  std::vector<std::string> flags;  // consent, reachability
  bool consent_form;               // the gate asks and the scenario answers
  bool ads_shown;                  // interstitials stand in the transitions
  bool banners;                    // the network started and made its banner views
};

// Whether the medium banner is on screen; null when there is no medium banner view at all.
nlohmann::json medium_banner(const nlohmann::json& snap) {
  for (const auto& b : snap["ads"]["banners"])
    if (b["slot"] == "medium") return b["visible"];
  return nullptr;
}

void PrintTo(const CycleCase& c, std::ostream* os) {
  *os << c.name;
}

class WholeCycle : public testing::TestWithParam<CycleCase> {};

// Consent → splash → main menu → loading → game → pause → main menu exit → loading → main menu, with a
// snapshot at every step. Where ads show, the scenario closes each one as a player would: the
// interstitial at the loading screen and on the way out, and the app-open ad that follows each.
std::string cycle_script(const TempDir& d, const CycleCase& c) {
  std::string s = "wait 1\n" + dump_to(d, "gate");
  if (c.consent_form) s += std::string(c.ads_shown ? "consent accept\n" : "consent decline\n");
  s += "wait 1\n" + dump_to(d, "splash") + "wait 5\n" + dump_to(d, "menu");
  s += "click Canvas/Main Panel/Play\nwait 1\n" + dump_to(d, "loading");
  // The fake loading screen holds 2 s before its interstitial.
  if (c.ads_shown) s += "wait 1.5\n" + dump_to(d, "loading_ad") + "ad close\nad close\n";
  s += "wait 6\n" + dump_to(d, "game");
  s += "press Escape\nwait 0.5\n" + dump_to(d, "pause");
  s += "click Canvas/Pause Panel/Main Menu\n";
  if (c.ads_shown) s += "wait 1\n" + dump_to(d, "exit_fake") + "wait 1.5\nad close\nad close\n";
  s += "wait 1\n" + dump_to(d, "loading2") + "wait 6\n" + dump_to(d, "menu2") + "quit\n";
  return s;
}

TEST_P(WholeCycle, EveryStepCompletes) {
  const CycleCase& c = GetParam();
  TempDir d;
  GameRun r = run_script(d, cycle_script(d, c), c.ads, c.flags);
  ASSERT_EQ(r.exit_code, 0) << r.output;

  const nlohmann::json gate = snap(d, "gate");
  if (c.consent_form) {
    EXPECT_EQ(gate["scene"], "ConsentGate");
    EXPECT_EQ(gate["ads"]["overlay"], "consent_form");
  } else {
    EXPECT_EQ(gate["scene"], "Splash");  // nothing to ask: the gate moved on at once
  }
  EXPECT_EQ(snap(d, "splash")["scene"], "Splash");

  for (const char* step : {"menu", "menu2"}) {
    SCOPED_TRACE(step);
    const nlohmann::json m = snap(d, step);
    EXPECT_EQ(m["scene"], "MainMenu");
    EXPECT_TRUE(ui_active(m, scenes::ui_path::kMainPanel));
    EXPECT_FALSE(ui_active(m, scenes::ui_path::kSettingsPanel));
    EXPECT_EQ(m["time_scale"], 1.0);
    EXPECT_TRUE(m["player"].is_null());
  }
  EXPECT_EQ(snap(d, "loading")["scene"], "Loading");
  EXPECT_EQ(snap(d, "loading2")["scene"], "Loading");
  // The medium banner shows while a loading screen loads and goes with it.
  EXPECT_EQ(medium_banner(snap(d, "loading2")), c.banners ? nlohmann::json(true) : nlohmann::json());
  for (const char* step : {"game", "menu2"})
    EXPECT_EQ(medium_banner(snap(d, step)), c.banners ? nlohmann::json(false) : nlohmann::json()) << step;

  const nlohmann::json game = snap(d, "game");
  EXPECT_EQ(game["scene"], "runtime-scene");
  EXPECT_FALSE(game["player"].is_null());
  EXPECT_GE(game["items"].size(), 40u);
  EXPECT_EQ(game["time_scale"], 1.0);
  // Arriving in the game is no transition of its own: no ad greets the player there.
  EXPECT_TRUE(game["ads"]["overlay"].is_null()) << game["ads"].dump();

  const nlohmann::json pause = snap(d, "pause");
  EXPECT_EQ(pause["scene"], "runtime-scene");
  EXPECT_TRUE(ui_active(pause, scenes::ui_path::kPausePanel));
  EXPECT_EQ(pause["time_scale"], 0.0);

  // Two loading screens, each through to its end.
  const std::string log = run_log(d);
  EXPECT_EQ(count_lines(log, "Loading"), 2) << log;
  EXPECT_EQ(count_lines(log, "Complete Load"), 2) << log;
  if (c.ads_shown) {
    // Play went through the loading screen's interstitial; the exit through its own, behind the
    // fake loading screen that holds the paused game.
    EXPECT_EQ(snap(d, "loading_ad")["ads"]["overlay"], "interstitial");
    EXPECT_EQ(snap(d, "loading_ad")["scene"], "Loading");
    const nlohmann::json exit_fake = snap(d, "exit_fake");
    EXPECT_EQ(exit_fake["scene"], "runtime-scene");
    EXPECT_TRUE(ui_active(exit_fake, "AdsManager/Loading"));
    EXPECT_GE(count_lines(log, "ShowInt"), 2);
  } else {
    EXPECT_EQ(count_lines(log, "ShowInt"), 0) << log;
    for (const char* step : {"menu", "loading", "game", "pause", "loading2", "menu2"})
      EXPECT_TRUE(snap(d, step)["ads"]["overlay"].is_null()) << step;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Flow, WholeCycle,
    testing::Values(CycleCase{"HouseAdsAtTheirDefaults", "", {"--consent", "required"}, true, true, true},
                    CycleCase{"NoFill", "fill=0", {"--consent", "required"}, true, false, true},
                    // The gate moves on past a failed consent check, and the ads run as usual.
                    CycleCase{"ConsentCheckFails", "", {"--consent", "error"}, false, true, true},
                    CycleCase{"NetworkNeverStarts", "init=never", {}, false, false, false},
                    CycleCase{"Offline", "", {"--offline", "--consent", "required"}, false, false, false}),
    [](const testing::TestParamInfo<CycleCase>& i) { return std::string(i.param.name); });

// The menu asks for an interstitial on its 3rd, 6th, 9th ... panel opening; the settings panel's back
// button asks for one of its own and then switches, which counts as an opening. The fake loading
// screen coming up at once shows a request that found an ad; every request is made with an ad loaded,
// so none goes unseen. App-open ads are off so that closing an interstitial brings up nothing else.
TEST(MenuInterstitial, EveryThirdPanelOpeningAsksForOne) {
  TempDir d;
  // After an interstitial closes, the next one is requested 3 s later and loads in half a second.
  const std::string close_and_reload = "ad close\nwait 4\n";
  auto open = [&](const std::string& button, const std::string& name, bool ad) {
    return "click " + button + "\nwait 0.5\n" + dump_to(d, name) +
           (ad ? "wait 1.8\n" + close_and_reload : "");
  };
  const std::string script =
      "wait 5\n" + open(scenes::ui_path::ui_child(scenes::ui_path::kMainPanel, "Settings"), "open1", false) +
      "click " + std::string(scenes::ui_path::kSettingsBack) + "\nwait 2.3\n" + close_and_reload +  // 2
      open(scenes::ui_path::kHowToPlay, "open3", true) +
      open(scenes::ui_path::kHowToPlayBack, "open4", false) +
      open(scenes::ui_path::kHowToPlay, "open5", false) +
      open(scenes::ui_path::kHowToPlayBack, "open6", true) +
      open(scenes::ui_path::kHowToPlay, "open7", false) + "quit\n";
  GameRun r = run_script(d, script, "app_open.fill=0");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  struct Step {
    const char* dump;
    const char* panel;
    bool asked;
  } steps[] = {
      {"open1", scenes::ui_path::kSettingsPanel, false}, {"open3", scenes::ui_path::kHowToPlayPanel, true},
      {"open4", scenes::ui_path::kMainPanel, false},     {"open5", scenes::ui_path::kHowToPlayPanel, false},
      {"open6", scenes::ui_path::kMainPanel, true},      {"open7", scenes::ui_path::kHowToPlayPanel, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.dump);
    const nlohmann::json j = snap(d, s.dump);
    EXPECT_EQ(j["scene"], "MainMenu");
    EXPECT_TRUE(ui_active(j, s.panel));  // the switch does not wait for the ad
    EXPECT_EQ(ui_active(j, "AdsManager/Loading"), s.asked);
    if (!s.asked) {
      EXPECT_EQ(j["ads"]["statuses"]["iAdStatus"], "Loaded");  // one was there to show
    }
  }
  // The settings panel's back button and the 3rd and 6th openings.
  EXPECT_EQ(count_lines(run_log(d), "ShowInt"), 3) << run_log(d);
}

// Pause and settings stop game time while they are up and give it back when closed; the sell-and-shop
// panel is not one of these panels and lets the game run on (its coin animations need game time).
TEST(GamePanels, PauseAndSettingsStopGameTimeAndClosingRestartsIt) {
  TempDir d;
  const std::string script = "wait 5\nload runtime-scene\nwait 1\n" + dump_to(d, "running") +
                             "press Escape\nwait 0.1\n" + dump_to(d, "paused") + "wait 2\n" +
                             dump_to(d, "still_paused") + "click Canvas/Pause Panel/Settings\nwait 0.5\n" +
                             dump_to(d, "settings") + "click Canvas/Settings Panel/Back\nwait 0.5\n" +
                             dump_to(d, "back") + "click Canvas/Pause Panel/Resume\nwait 1\n" +
                             dump_to(d, "resumed") + "press Escape\nwait 0.5\npress Escape\nwait 0.5\n" +
                             dump_to(d, "toggled") + "press Tab\nwait 1\n" + dump_to(d, "shop") +
                             "press Tab\nwait 0.2\n" + dump_to(d, "shop_closed") + "quit\n";
  GameRun r = run_script(d, script);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  auto time = [&](const char* n) { return snap(d, n)["game_time"].get<double>(); };
  auto scale = [&](const char* n) { return snap(d, n)["time_scale"].get<double>(); };
  auto medium_visible = [&](const char* n) { return medium_banner(snap(d, n)) == true; };

  EXPECT_EQ(scale("running"), 1.0);
  EXPECT_FALSE(medium_visible("running"));

  // Paused: nothing of game time passes, frames still run.
  const nlohmann::json paused = snap(d, "paused");
  EXPECT_TRUE(ui_active(paused, scenes::ui_path::kPausePanel));
  EXPECT_EQ(scale("paused"), 0.0);
  EXPECT_TRUE(medium_visible("paused"));  // panel 0 carries the medium banner
  EXPECT_EQ(time("still_paused"), time("paused"));
  EXPECT_GE(snap(d, "still_paused")["frame"].get<int>(), paused["frame"].get<int>() + 119);

  // Settings over pause: still paused, only one panel up, the banner gone with panel 0.
  const nlohmann::json settings = snap(d, "settings");
  EXPECT_TRUE(ui_active(settings, scenes::ui_path::kSettingsPanel));
  EXPECT_FALSE(ui_active(settings, scenes::ui_path::kPausePanel));
  EXPECT_EQ(scale("settings"), 0.0);
  EXPECT_FALSE(medium_visible("settings"));
  EXPECT_EQ(time("settings"), time("paused"));
  EXPECT_TRUE(ui_active(snap(d, "back"), scenes::ui_path::kPausePanel));
  EXPECT_EQ(time("back"), time("paused"));

  // Resumed: a second of play is a second of game time.
  const nlohmann::json resumed = snap(d, "resumed");
  EXPECT_FALSE(ui_active(resumed, scenes::ui_path::kPausePanel));
  EXPECT_EQ(scale("resumed"), 1.0);
  EXPECT_FALSE(medium_visible("resumed"));
  EXPECT_NEAR(time("resumed") - time("paused"), 1.0, 0.05);

  // Escape opens the pause panel and closes it again.
  EXPECT_FALSE(ui_active(snap(d, "toggled"), scenes::ui_path::kPausePanel));
  EXPECT_EQ(scale("toggled"), 1.0);
  EXPECT_NEAR(time("toggled") - time("resumed"), 0.5, 0.05);

  // The sell-and-shop panel: up, game time running.
  EXPECT_TRUE(ui_active(snap(d, "shop"), scenes::ui_path::kSellShop));
  EXPECT_EQ(scale("shop"), 1.0);
  EXPECT_NEAR(time("shop") - time("toggled"), 1.0, 0.05);
  EXPECT_FALSE(ui_active(snap(d, "shop_closed"), scenes::ui_path::kSellShop));
}

// A scenario that cannot be read or carried out ends the run with exit 1 and a message that names
// the line; nothing after the bad line runs.
TEST(ScenarioFile, ABadLineFailsTheRunNamingIt) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"wait 1\nframes 2\nwalk 1\nquit\n", "line 3: 'walk' takes 3 argument(s): walk 1"},
      {"wait 5\nclick Canvas/Main Panel/Play\nclick Canvas/Main Panel/Nothing\nquit\n", "scenario line 3: "},
      {"wait 5\nload Nowhere\nquit\n", "scenario line 2: no scene named 'Nowhere': load Nowhere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TempDir d;
    GameRun r = run_script(d, c.script);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}

}  // namespace
}  // namespace dd::test
