#include <gtest/gtest.h>

#include "frontend/loading.hpp"
#include "frontend/main_menu_game.hpp"
#include "frontend/settings.hpp"
#include "frontend/sound_manager.hpp"
#include "frontend/splash.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/slider.hpp"
#include "tests/support/test_engine.hpp"

namespace {

// A build list of named scenes; "Loading" and "Splash" carry their components, the others are empty.
struct Flow {
  dd::test::TestEngine t;
  dd::Image* bar = nullptr;
  explicit Flow() {
    for (const char* name : {"Gate", "Splash", "MainMenu", "Loading", "runtime-scene"}) {
      std::string n = name;
      t->scenes().add({n,
                       [this, n](dd::Scene& s) {
                         if (n == "Splash" || n == "Loading") {
                           auto* o = s.create("Bar");
                           bar = o->add_component<dd::Image>();
                           bar->set_fill_amount(0.0f);
                           if (n == "Splash") s.create("Splash")->add_component<Splash>()->fill = bar;
                           if (n == "Loading") s.create("Loading")->add_component<Loading>()->fillBar = bar;
                         }
                       },
                       nullptr});
    }
  }
  std::string scene() { return t->scenes().active_scene_name(); }
};

TEST(SceneFlow, SplashFillsForFourSecondsThenLoadsTheMainMenu) {
  Flow f;
  f.t->scenes().load("Splash");
  f.t->run_frame();
  f.t->run_for(3.9);
  EXPECT_EQ(f.scene(), "Splash");
  EXPECT_NEAR(f.bar->fill_amount(), 0.975f, 0.01f);
  f.t->run_for(0.2);
  EXPECT_EQ(f.scene(), "MainMenu");
}

TEST(SceneFlow, LoadingFinishesEvenWhenGameTimeWasStopped) {
  Flow f;
  dd::LogCapture log;
  f.t->clock().set_time_scale(0.0f);  // as the in-game exit leaves it without an interstitial
  f.t->scenes().load("Loading");
  f.t->run_frame();
  f.t->run_for(4.4);
  EXPECT_EQ(f.scene(), "Loading");
  f.t->run_for(0.3);
  EXPECT_EQ(f.scene(), "MainMenu");  // nothing wrote scenename: the menu
  EXPECT_TRUE(log.has_line("Loading"));
  EXPECT_TRUE(log.has_line("Complete Load"));
}

TEST(SceneFlow, LoadingLoadsTheSceneTheSoundManagerCarries) {
  Flow f;
  auto* sm_obj = f.t->persistent_scene().create("Sound");
  sm_obj->add_component<SoundManager>();
  ASSERT_TRUE(SoundManager::Instance);
  SoundManager::Instance->scenename = "runtime-scene";
  f.t->scenes().load("Loading");
  f.t->run_for(5.0);
  EXPECT_EQ(f.scene(), "runtime-scene");
}

TEST(MainMenu, PanelsSwitchAndBackOnPanelZeroDoesNothing) {
  dd::test::TestEngine t;
  MainMenuGame* m = nullptr;
  std::vector<dd::SceneObject*> panels;
  t.load("MainMenu", [&](dd::Scene& s) {
    for (int i = 0; i < 3; ++i) {
      panels.push_back(s.create("Panel" + std::to_string(i)));
      panels.back()->set_active(i == 0);
    }
    m = s.create("Menu")->add_component<MainMenuGame>();
    for (auto* p : panels) m->Panels.emplace_back(p);
  });
  m->BackBtn();
  EXPECT_EQ(m->currentPanel, 0);
  EXPECT_TRUE(panels[0]->active_self());
  m->Openpanel(2);
  m->Openpanel(1);
  EXPECT_EQ(m->adcheck, 2);
  m->BackBtn();  // no interstitial can be shown: switches at once and counts as an opening
  EXPECT_EQ(m->currentPanel, 0);
  EXPECT_EQ(m->adcheck, 0);
  EXPECT_TRUE(panels[0]->active_self());
  EXPECT_FALSE(panels[1]->active_self());
  EXPECT_FALSE(panels[2]->active_self());
}

TEST(SettingsPanels, PauseInGameAndNeverInTheMainMenu) {
  for (const char* scene : {"runtime-scene", "MainMenu"}) {
    dd::test::TestEngine t;
    Settings* st = nullptr;
    std::vector<dd::SceneObject*> panels;
    t.load(scene, [&](dd::Scene& s) {
      st = s.create("Settings")->add_component<Settings>();
      for (int i = 0; i < 2; ++i) {
        panels.push_back(s.create("P" + std::to_string(i)));
        panels.back()->set_active(false);
        st->Panel.emplace_back(panels.back());
      }
    });
    auto& in = dd::Input::of(*t);
    in.cursor_visible = false;
    in.cursor_lock = dd::CursorLock::Locked;
    bool game = std::string(scene) == "runtime-scene";
    st->OpenPanel(0);
    st->OpenPanel(1);  // closes panel 0 first and stays paused
    EXPECT_FALSE(panels[0]->active_self());
    EXPECT_TRUE(panels[1]->active_self());
    EXPECT_EQ(t->clock().time_scale(), game ? 0.0f : 1.0f) << scene;
    EXPECT_EQ(in.cursor_visible, game) << scene;
    st->ClosePanel(false);
    EXPECT_FALSE(panels[1]->active_self());
    EXPECT_EQ(t->clock().time_scale(), 1.0f);
    EXPECT_FALSE(in.cursor_visible);
    EXPECT_EQ(in.cursor_lock, dd::CursorLock::Locked);
    st->ClosePanel(false);  // nothing open: no crash, resumes all the same
    EXPECT_EQ(st->open_panel(), nullptr);
  }
}

TEST(SettingsPanels, SlidersApplyAndStoreStoredVolumes) {
  dd::test::TestEngine t;
  dd::PreferenceStore::of(*t).set_float("Sound", 0.25f);
  dd::Slider *music = nullptr, *sound = nullptr;
  t.load("MainMenu", [&](dd::Scene& s) {
    s.create("Sound")->add_component<SoundManager>();
    music = s.create("Music")->add_component<dd::Slider>();
    sound = s.create("Effects")->add_component<dd::Slider>();
    auto* st = s.create("Settings")->add_component<Settings>();
    st->musicSlider = music;
    st->volumeSlider = sound;
  });
  t->run_frame();
  EXPECT_FLOAT_EQ(sound->value(), 0.25f);
  EXPECT_FLOAT_EQ(music->value(), 1.0f);
  music->set_value(0.5f);
  EXPECT_FLOAT_EQ(dd::PreferenceStore::of(*t).get_float("Music", 1), 0.5f);
  sound->set_value(0.75f);
  EXPECT_FLOAT_EQ(dd::PreferenceStore::of(*t).get_float("Sound", 1), 0.75f);
}

}  // namespace
