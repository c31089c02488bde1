// The game's mix, measured where the player hears it: the mixer's output.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/clip_synth.hpp"
#include "platform/audio/mixer.hpp"
#include "tests/support/test_engine.hpp"

namespace dd {
namespace {

constexpr int kRate = 48000;  // a device rate other than the clips' own

// Renders `seconds` of whatever the mixer plays, mono (the two channels are equal).
std::vector<float> render(Mixer& m, double seconds) {
  const int frames = static_cast<int>(seconds * kRate), block = 1024;
  std::vector<float> out, buf(2 * block);
  for (int done = 0; done < frames; done += block) {
    m.mix(buf.data(), block, kRate);
    for (int i = 0; i < block; ++i) out.push_back(buf[2 * i]);
  }
  return out;
}

float db(double rms) {
  return static_cast<float>(20.0 * std::log10(std::max(rms, 1e-9)));
}

float rms_db(const std::vector<float>& s) {
  double e = 0;
  for (float v : s) e += double(v) * v;
  return db(std::sqrt(e / static_cast<double>(s.size())));
}

// The loudest 100 ms of the output: how loud a short effect is heard.
float loudest_db(const std::vector<float>& s) {
  const size_t w = kRate / 10;
  double e = 0, best = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    e += double(s[i]) * s[i];
    if (i >= w) e -= double(s[i - w]) * s[i - w];
    best = std::max(best, e);
  }
  return db(std::sqrt(best / w));
}

struct Desk {
  test::TestEngine t;
  Mixer& m = Mixer::of(*t);
  ClipLibrary& lib = ClipLibrary::of(*t);
  Desk() { m.set_device_active(true); }
  float music(const char* name) {
    Mixer::Channel ch = m.create_channel();
    m.set_loop(ch, true);
    m.play(ch, lib.get(name));
    float level = rms_db(render(m, 8.0));
    m.release_channel(ch);
    return level;
  }
  float effect(const std::string& name) {
    Mixer::Channel ch = m.create_channel();
    m.play_one_shot(ch, lib.get(name), 1.0f);
    float level = loudest_db(render(m, lib.get(name).length_seconds() + 0.1));
    m.release_channel(ch);
    return level;
  }
};

TEST(Mix, EffectsSitAFewDecibelsOverTheMusicAndBothMusicsMatch) {
  Desk d;
  const float menu = d.music("music_menu"), game = d.music("music_gameplay");
  EXPECT_NEAR(menu, game, 1.5f) << "the game's music as loud as the menu's";
  for (const char* fx : {"dig", "dig_2", "dig_3", "refill", "coins", "sale", "purchase", "find"}) {
    const float over = d.effect(fx) - game;
    EXPECT_GE(over, 1.5f) << fx << " drowns in the music";
    EXPECT_LE(over, 7.0f) << fx << " jumps out of the mix";
  }
  // The world's own sounds stay under the music, and the click under the effects.
  for (const char* quiet : {"step_1", "bird_1"}) EXPECT_LT(d.effect(quiet), game) << quiet;
  EXPECT_LT(d.music("wind"), game);
  EXPECT_LT(d.effect("click"), d.effect("dig"));
}

TEST(Mix, APitchedOneShotPlaysFasterAndKeepsItsPitchWhenTheChannelChanges) {
  Desk d;
  Mixer::Channel ch = d.m.create_channel();
  const AudioClip& dig = d.lib.get("dig");
  d.m.set_pitch(ch, 2.0f);
  d.m.play_one_shot(ch, dig, 1.0f);
  d.m.set_pitch(ch, 1.0f);  // the next one-shot would play as made; this one stays an octave up
  d.m.play_one_shot(ch, dig, 1.0f);
  auto v = d.m.voices();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].pitch, 2.0f);
  EXPECT_EQ(v[1].pitch, 1.0f);
  render(d.m, dig.length_seconds() / 2 + 0.05);
  v = d.m.voices();
  ASSERT_EQ(v.size(), 1u) << "the octave-up take ended in half the time";
  EXPECT_EQ(v[0].pitch, 1.0f);
  d.m.set_pitch(ch, std::nanf(""));
  d.m.play_one_shot(ch, dig, 1.0f);
  EXPECT_EQ(d.m.voices().back().pitch, 1.0f) << "a pitch that is no number plays as made";
}

}  // namespace
}  // namespace dd
