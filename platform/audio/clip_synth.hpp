#pragma once
// Clip synthesis: the game's sounds made from oscillators, noise and plucked strings at start-up, so
// no audio files are needed. Deterministic: the same call gives the same samples on every run.
// ClipLibrary caches them by name for one engine (ClipLibrary::of); main thread. The synth_* functions
// keep no state and may run on any thread.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.hpp"

namespace dd {

class Engine;
class JobShare;

AudioClip synth_dig(int variant = 0);   // a shovel biting into earth: thud and scrape (variants 0..2)
AudioClip synth_step(int variant = 0);  // a footstep on grass and soil (variants 0..3)
AudioClip synth_bird(int variant = 0);  // a songbird's short call (variants 0..2)
AudioClip synth_wind();                 // a seamless loop of soft gusting wind
AudioClip synth_find();                 // the sting of a find coming loose
AudioClip synth_refill();               // a rising sparkle
AudioClip synth_click();                // a button click
AudioClip synth_coins();                // coins clinking
AudioClip synth_sale();                 // a till ringing up a sale
AudioClip synth_purchase();             // a short bright jingle
AudioClip synth_music_menu();           // a calm loop for the menus
AudioClip synth_music_gameplay();       // a lively loop for digging

class ClipLibrary {
 public:
  // A family of variants shares a stem: "dig", "dig_2", "dig_3"; "step_1".."step_4"; "bird_1"..
  static constexpr std::string_view kNames[] = {
      "dig",      "dig_2",      "dig_3",          "refill", "click",  "coins",  "sale",
      "purchase", "music_menu", "music_gameplay", "step_1", "step_2", "step_3", "step_4",
      "bird_1",   "bird_2",     "bird_3",         "wind",   "find"};
  static ClipLibrary& of(Engine& engine);
  // Where there are worker threads, every clip starts being made on them at once, the music first, so
  // the scenes that ask for them find most ready (the music alone takes a noticeable moment).
  ClipLibrary();
  ~ClipLibrary();
  ClipLibrary(const ClipLibrary&) = delete;
  ClipLibrary& operator=(const ClipLibrary&) = delete;
  // The clip of that name, made on first request unless a worker made it (or is making it: then
  // this waits for it); an empty clip for an unknown name.
  const AudioClip& get(std::string_view name);
  // Every clip of a family: the stem itself if it is a clip, and each "stem_N", in name order.
  std::vector<AudioClip> family(std::string_view stem);

 private:
  struct Slot {
    std::once_flag made;
    AudioClip clip;
  };
  const AudioClip& make(size_t index);
  std::unique_ptr<Slot[]> slots_;
  std::atomic<bool> closing_{false};
  std::unique_ptr<JobShare> makers_;  // last, so its jobs are over before the slots go
};

}  // namespace dd
