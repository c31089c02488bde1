#include "platform/audio/clip_synth.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/test_engine.hpp"

namespace dd {
namespace {

TEST(ClipSynth, EveryClipIsAudibleBoundedAndTheSameOnEveryRun) {
  test::TestEngine t;
  auto& lib = ClipLibrary::of(*t);
  for (std::string_view name : ClipLibrary::kNames) {
    const AudioClip& c = lib.get(name);
    ASSERT_TRUE(c) << name;
    EXPECT_EQ(c.name(), name);
    EXPECT_GT(c.length_seconds(), 0.05) << name;
    double energy = 0;
    float peak = 0;
    for (size_t i = 0; i < c.frames(); ++i) {
      float x = c.samples()[i];
      ASSERT_TRUE(std::isfinite(x)) << name;
      peak = std::max(peak, std::fabs(x));
      energy += double(x) * x;
    }
    EXPECT_LE(peak, 1.0f) << name;
    EXPECT_GT(std::sqrt(energy / c.frames()), 0.02) << name << " is too quiet";
    EXPECT_EQ(&lib.get(name), &c) << "cached";
  }
  EXPECT_FALSE(lib.get("no such clip"));
  AudioClip again = synth_coins();
  const AudioClip& first = lib.get("coins");
  ASSERT_EQ(again.frames(), first.frames());
  EXPECT_TRUE(std::equal(first.samples(), first.samples() + first.frames(), again.samples()));
}

// The clips are made on the worker threads as the library starts: one asked for meanwhile is waited
// for or made here, and a library dropped at once lets go of the rest.
TEST(ClipSynth, ALibraryAskedOrDroppedWhileItsClipsAreMadeStaysWhole) {
  for (size_t ask : {size_t{0}, size_t{5}, size_t{9}, std::size(ClipLibrary::kNames)}) {
    ClipLibrary lib;
    if (ask < std::size(ClipLibrary::kNames)) {
      std::string_view name = ClipLibrary::kNames[ask];
      EXPECT_EQ(lib.get(name).name(), name);
      EXPECT_EQ(&lib.get(name), &lib.get(name));
    }
  }
}

TEST(ClipSynth, MusicLoopsHaveNoSeamAndEffectsEndInSilence) {
  test::TestEngine t;
  auto& lib = ClipLibrary::of(*t);
  for (const char* name : {"music_menu", "music_gameplay"}) {
    const AudioClip& c = lib.get(name);
    EXPECT_GT(c.length_seconds(), 8.0) << name;
    // The wrap from the last sample to the first is no bigger a step than the loop takes elsewhere.
    float worst = 0;
    for (size_t i = 1; i < c.frames(); ++i)
      worst = std::max(worst, std::fabs(c.samples()[i] - c.samples()[i - 1]));
    EXPECT_LE(std::fabs(c.samples()[0] - c.samples()[c.frames() - 1]), worst) << name;
  }
  const AudioClip& click = lib.get("click");
  EXPECT_EQ(click.samples()[click.frames() - 1], 0.0f);
}

}  // namespace
}  // namespace dd
