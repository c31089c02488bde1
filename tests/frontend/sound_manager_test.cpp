/*
 * Plays music and effects through a SoundManager in a test engine, then checks the voices the
 * mixer holds and the volumes the preference store keeps. SoundRun loads a scene made by
 * build_sound and runs one frame to start it; the tests then reach the manager through
 * SoundManager::Instance. The volumes sit under the keys "Music" and "Sound", so one that must be
 * in place at the start is written before SoundRun exists.
 */
#include "frontend/sound_manager.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/mixer.hpp"
#include "platform/base/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "tests/support/test_engine.hpp"

namespace {

using dd::AudioClip;
using dd::AudioSource;

// The samples are a constant 0.1, since the tests look only at name, length and volume; the length
// is cut to whole samples.
AudioClip clip(const char* name, double seconds) {
  return AudioClip(name, dd::Mixer::kSampleRate,
                   std::vector<float>(static_cast<size_t>(seconds * dd::Mixer::kSampleRate), 0.1f));
}

// The sound manager as the first scenes hold it: two child sources and its clips.
void build_sound(dd::Scene& s) {
  auto* o = s.create("SoundManager");
  auto* sm = o->add_component<SoundManager>();
  sm->musicSource = o->create_child("Music")->add_component<AudioSource>();
  sm->btnClickSource = o->create_child("Click")->add_component<AudioSource>();
  sm->btnclick = clip("click", 0.05);
  sm->GamePlay = clip("gameplay", 8);
  sm->Menu = clip("menu", 8);
}

// Passing a folder lets a test fill the preference file first; without one each run gets a new
// folder and so behaves as a fresh install.
struct SoundRun {
  explicit SoundRun(std::shared_ptr<dd::test::TempDir> dir = std::make_shared<dd::test::TempDir>()) : t(dir) {
    t.load("MainMenu", build_sound);
    t->run_frame();  // its scene starts
  }
  SoundManager& sm() { return *SoundManager::Instance; }
  dd::PreferenceStore& prefs() { return dd::PreferenceStore::of(*t); }
  std::vector<dd::VoiceInfo> voices() { return dd::Mixer::of(*t).voices(); }
  dd::test::TestEngine t;
};

TEST(SoundManager, FreshInstallStoresMusicAtOnceAndStartsAtFullVolume) {
  // Capturing begins before the engine exists, so that the line logged during the start is caught.
  dd::LogCapture log;
  SoundRun run;
  EXPECT_TRUE(run.prefs().has_key("Music"));
  EXPECT_EQ(run.prefs().get_float("Music", -1), 1.0f);
  EXPECT_EQ(run.sm().musicSource->volume(), 1.0f);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Set Music"});
  EXPECT_EQ(run.sm().scenename, "MainMenu");
}

TEST(SoundManager, StoredMusicVolumeAppliesWhenItStarts) {
  // The store that writes 0.3 is a temporary, destroyed before the engine opens the same folder.
  auto dir = std::make_shared<dd::test::TempDir>();
  { dd::PreferenceStore(dir->path() / "prefs.sqlite3").set_float("Music", 0.3f); }
  SoundRun run(dir);
  EXPECT_FLOAT_EQ(run.sm().musicSource->volume(), 0.3f);
  run.sm().PlayMusic(false);
  ASSERT_EQ(run.voices().size(), 1u);
  EXPECT_FLOAT_EQ(run.voices()[0].volume, 0.3f);
  run.sm().SetMusicVolume(0.6f);
  EXPECT_FLOAT_EQ(run.voices()[0].volume, 0.6f) << "applies at once to the playing music";
  EXPECT_EQ(run.prefs().get_float("Music"), 0.6f);
}

TEST(SoundManager, EffectsVolumeIsReadAfreshForEveryEffect) {
  SoundRun run;
  // A voice's volume is the source's own times the "Sound" value stored when it starts: 0.8 * 0.25
  // = 0.2, then 0.8 * 1.0 = 0.8. The first voice keeps 0.2 although the preference changes
  // afterwards.
  run.sm().btnClickSource->set_volume(0.8f);
  run.prefs().set_float("Sound", 0.25f);
  run.sm().PlaybtnSound();
  run.prefs().set_float("Sound", 1.0f);
  run.sm().PlaybtnSound();
  run.prefs().set_float("Sound", 0.0f);
  run.sm().PlayEffect(run.sm().GamePlay);  // silent, but it still plays
  auto v = run.voices();
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].clip, "click");
  EXPECT_FLOAT_EQ(v[0].volume, 0.8f * 0.25f);
  EXPECT_FLOAT_EQ(v[1].volume, 0.8f);
  EXPECT_EQ(v[2].clip, "gameplay");
  EXPECT_FLOAT_EQ(v[2].volume, 0.0f);
}

TEST(SoundManager, CheckPlaySkipsABusySourceOtherwiseEffectsLayer) {
  SoundRun run;
  dd::Ref<AudioSource> own = run.t->active_scene()->create("Shop")->add_component<AudioSource>();
  // No frame runs after this, so the first half-second voice is still playing at every later call.
  AudioClip coins = clip("coins", 0.5);
  run.sm().PlaySoundEffect(coins, own, true);  // idle source: plays
  run.sm().PlaySoundEffect(coins, own, true);  // busy: skipped
  EXPECT_EQ(run.voices().size(), 1u);
  run.sm().PlaySoundEffect(coins, own, false);  // over the running one
  EXPECT_EQ(run.voices().size(), 2u);
  run.sm().PlaySoundEffect(coins, nullptr, false);  // no source: nothing, no crash
  EXPECT_EQ(run.voices().size(), 2u);
}

TEST(SoundManager, PlayMusicSwitchesClipLoopsAndRestarts) {
  SoundRun run;
  run.sm().PlayMusic(true);
  run.t->run_frames(60);
  auto v = run.voices();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].clip, "gameplay");
  EXPECT_TRUE(v[0].loop);
  EXPECT_GT(v[0].position_seconds, 0.9);
  run.sm().PlayMusic(true);
  EXPECT_EQ(run.voices()[0].position_seconds, 0.0) << "the same music restarts";
  run.sm().PlayMusic(false);
  ASSERT_EQ(run.voices().size(), 1u);
  EXPECT_EQ(run.voices()[0].clip, "menu");
  // At 60 frames a second these 510 frames last 8.5 s, half a second more than the clip.
  run.t->run_frames(8 * 60 + 30);
  EXPECT_TRUE(run.sm().musicSource->is_playing()) << "music loops past its end";
}

TEST(SoundManager, ReloadedSceneLeavesTheFirstManagerInCharge) {
  SoundRun run;
  SoundManager* first = SoundManager::Instance.get();
  first->scenename = "runtime-scene";
  first->PlayMusic(true);
  // Thirty frames put the music well ahead of the two run after the reload, so a restarted clip
  // would fail the position check below.
  run.t->run_frames(30);
  double pos = run.voices()[0].position_seconds;
  run.t.load("MainMenu", build_sound);
  run.t->run_frames(2);
  EXPECT_EQ(SoundManager::Instance.get(), first);
  EXPECT_EQ(run.t->find_components<SoundManager>().size(), 1u);
  EXPECT_EQ(first->scenename, "runtime-scene");
  auto v = run.voices();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].clip, "gameplay");
  EXPECT_GT(v[0].position_seconds, pos) << "the music ran on without a restart";
  first->object().destroy();
  run.t->run_frame();
  EXPECT_FALSE(SoundManager::Instance);
}

}  // namespace
