#pragma once
// AudioDevice: the window's sound output. Opens an SDL audio device (falling back to SDL's "dummy"
// driver when no real device opens) whose callback pulls the engine's Mixer, which is then the
// playback clock; when not even that opens, the mixer keeps advancing by frame time on its own.
// Owned by the window loop; opened and closed on the main thread, the callback runs on SDL's audio
// thread.
#include <SDL.h>

#include <string>

namespace dd {
class Engine;
class Mixer;
}  // namespace dd

namespace dd::client {

class AudioDevice {
 public:
  explicit AudioDevice(Engine& engine);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  bool open() const { return device_ != 0; }
  const std::string& driver() const { return driver_; }

 private:
  static void callback(void* user, Uint8* stream, int len);
  bool try_open();

  Mixer& mixer_;
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 44100;
  std::string driver_;
};

}  // namespace dd::client
