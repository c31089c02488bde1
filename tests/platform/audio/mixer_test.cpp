/*
 * Checks the mixer by the voices it reports and the samples it renders. Without a device, voices
 * move on with the engine's frames in real time; once a device is active, only mix() moves them.
 * Clips of one constant level make the arithmetic visible, since an output sample is then simply
 * level times gains. The last test runs mix() on a second thread while the main thread changes the
 * channel.
 */
#include "platform/audio/mixer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/audio/audio_source.hpp"
#include "platform/core/threads.hpp"
#include "tests/support/test_engine.hpp"

namespace dd {
namespace {

// A clip of `seconds` holding one level, so the mixed output shows the gain directly.
AudioClip level_clip(const char* name, double seconds, float level = 0.5f, int rate = Mixer::kSampleRate) {
  // The frame count is cut down to a whole number: 0.01 s at 22050 Hz is 220.5 and gives 220
  // frames.
  return AudioClip(name, rate, std::vector<float>(static_cast<size_t>(seconds * rate), level));
}

struct AudioRun {
  AudioRun() {
    // The builder runs inside load, so source is set by the time the constructor returns.
    t.load("Audio", [this](Scene& s) { source = s.create("Speaker")->add_component<AudioSource>(); });
  }
  test::TestEngine t;
  AudioSource* source = nullptr;
};

TEST(Mixer, HeadlessVoicesAdvanceInRealTimeEvenWhenGameTimeStops) {
  AudioRun run;
  run.source->set_clip(level_clip("half", 0.5));
  run.source->play();
  run.t->clock().set_time_scale(0.0f);
  EXPECT_TRUE(run.source->is_playing());
  run.t->run_frames(29);  // 29/60 s: still inside the clip
  EXPECT_TRUE(run.source->is_playing());
  // 31/60 s is about 0.517 s, just past the clip's 0.5 s.
  run.t->run_frames(2);
  EXPECT_FALSE(run.source->is_playing());

  run.source->set_loop(true);
  run.source->play();
  run.t->run_frames(120);
  EXPECT_TRUE(run.source->is_playing()) << "a looping clip plays on";
  run.source->object().set_active(false);
  EXPECT_FALSE(run.source->is_playing()) << "deactivating a source silences it";
}

TEST(Mixer, OneShotsPlayOverTheMainClipAtSourceVolumeTimesScale) {
  AudioRun run;
  auto& mixer = Mixer::of(*run.t);
  run.source->set_clip(level_clip("music", 10));
  run.source->set_volume(0.8f);
  run.source->play();
  run.source->play_one_shot(level_clip("click", 0.05), 0.25f);
  auto v = mixer.voices();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].clip, "music");
  EXPECT_FLOAT_EQ(v[0].volume, 0.8f);
  EXPECT_EQ(v[1].clip, "click");
  EXPECT_TRUE(v[1].one_shot);
  EXPECT_FLOAT_EQ(v[1].volume, 0.8f * 0.25f);
  run.t->run_frames(6);  // the one-shot ends, the main clip goes on
  v = mixer.voices();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].clip, "music");
  run.source->stop();
  EXPECT_FALSE(run.source->is_playing());
}

TEST(Mixer, DeviceRendersStereoAtItsRateAndDrivesPlayback) {
  Mixer m;
  m.set_master_volume(1.0f);
  auto ch = m.create_channel();
  m.set_volume(ch, 0.5f);
  m.play(ch, level_clip("tone", 0.01, 0.5f, 22050));  // 220 frames at 22050 Hz = 441 at 44100
  m.set_device_active(true);
  // A whole second would have ended this 10 ms clip if advance still counted.
  m.advance(1.0);  // ignored: the device's pull is the clock now
  ASSERT_TRUE(m.is_playing(ch));
  std::vector<float> out(2 * 400);
  m.mix(out.data(), 400, 44100);
  // Clip level 0.5 times channel volume 0.5 times master volume 1 gives 0.25 in both channels.
  for (float x : out) EXPECT_NEAR(x, 0.25f, 1e-6f);
  EXPECT_TRUE(m.is_playing(ch));
  // Filled with 7 so that the silence after the clip must really be written, not just left in the
  // buffer.
  std::vector<int16_t> pcm(2 * 100, 7);
  m.mix(pcm.data(), 100, 44100);
  EXPECT_EQ(pcm[0], static_cast<int16_t>(std::lround(0.25f * 32767)));
  EXPECT_EQ(pcm[2 * 41 + 1], 0) << "the clip ended after 41 more frames: silence after it";
  EXPECT_FALSE(m.is_playing(ch));
}

TEST(Mixer, LoudMixesAreClippedAndVolumeChangesRampWithoutAJump) {
  Mixer m;
  m.set_master_volume(1.0f);
  auto ch = m.create_channel();
  for (int i = 0; i < 4; ++i) m.play_one_shot(ch, level_clip("loud", 1, 0.9f), 1.0f);
  std::vector<float> out(2 * 64);
  m.mix(out.data(), 64, 44100);
  // Four voices of 0.9 add up to 3.6, which must come out as exactly full scale.
  EXPECT_EQ(out[0], 1.0f);
  m.stop(ch);
  m.play(ch, level_clip("bed", 1, 1.0f));
  // This block plays at full volume, so the change that follows has a settled gain to ramp down
  // from.
  m.mix(out.data(), 64, 44100);
  m.set_volume(ch, 0.0f);
  m.mix(out.data(), 64, 44100);
  EXPECT_NEAR(out[0], 1.0f, 0.02f);
  EXPECT_GT(out[2 * 32], 0.4f);
  // A straight ramp over 64 frames leaves 1/64, about 0.016, at the last one and about a half in
  // the middle.
  EXPECT_LT(out[2 * 63], 0.02f);
}

TEST(Mixer, AudioThreadMixesWhileMainThreadPlaysAndStops) {
  if (!kThreadsAvailable)
    GTEST_SKIP() << "no threads in this build: the browser mixes on its own audio callback";
  Mixer m;
  m.set_device_active(true);
  auto ch = m.create_channel();
  AudioClip clip = level_clip("c", 0.02);
  std::atomic<bool> done{false};
  std::thread audio([&] {
    std::vector<float> buf(2 * 256);
    while (!done) m.mix(buf.data(), 256, 48000);
  });
  // The periods 3 and 7 share no factor, so starts, one-shots and stops meet in varying
  // combinations while the other thread mixes.
  for (int i = 0; i < 3000; ++i) {
    if (i % 3 == 0) m.play(ch, clip);
    m.play_one_shot(ch, clip, 0.5f);
    if (i % 7 == 0) m.stop(ch);
    (void)m.voices();
  }
  done = true;
  // The thread uses m and done by reference, so it must be joined before either goes away;
  // destroying a std::thread that is still joinable would end the process.
  audio.join();
  m.release_channel(ch);
  EXPECT_TRUE(m.voices().empty());
}

}  // namespace
}  // namespace dd
