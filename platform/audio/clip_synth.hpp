#pragma once
// Clip synthesis: the game's sounds made from oscillators, noise and plucked strings at start-up, so
// no audio files are needed. Deterministic: the same call gives the same samples on every run.
// ClipLibrary caches them by name for one engine (ClipLibrary::of); main thread. The synth_* functions
// keep no state and may run on any thread.
#include <map>
#include <string>
#include <string_view>

#include "platform/audio/audio_clip.hpp"

namespace dd {

class Engine;

AudioClip synth_dig();             // a shovel biting into earth: thud and scrape
AudioClip synth_refill();          // a rising sparkle
AudioClip synth_click();           // a button click
AudioClip synth_coins();           // coins clinking
AudioClip synth_sale();            // a till ringing up a sale
AudioClip synth_purchase();        // a short bright jingle
AudioClip synth_music_menu();      // a calm loop for the menus
AudioClip synth_music_gameplay();  // a lively loop for digging

class ClipLibrary {
 public:
  // Names: "dig", "refill", "click", "coins", "sale", "purchase", "music_menu", "music_gameplay".
  static constexpr std::string_view kNames[] = {"dig",  "refill",   "click",      "coins",
                                                "sale", "purchase", "music_menu", "music_gameplay"};
  static ClipLibrary& of(Engine& engine);
  // The clip of that name, synthesised on first request; an empty clip for an unknown name.
  const AudioClip& get(std::string_view name);

 private:
  std::map<std::string, AudioClip, std::less<>> clips_;
};

}  // namespace dd
