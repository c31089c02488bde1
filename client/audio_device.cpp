#include "client/audio_device.hpp"

#include <cstdlib>
#include <filesystem>

#include "platform/audio/mixer.hpp"
#include "platform/base/log.hpp"

namespace dd::client {

AudioDevice::AudioDevice(Engine& engine) : mixer_(Mixer::of(engine)) {
  // Without a sound card and no driver asked for, go straight to the silent driver: probing ALSA on
  // such a machine only prints its own errors.
  if (!std::getenv("SDL_AUDIODRIVER") && !std::filesystem::exists("/dev/snd") && !std::getenv("PULSE_SERVER"))
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!try_open()) {
    // No sound card (a server, CI): SDL's dummy driver still consumes audio in real time, so the
    // mixer's voices advance exactly as they would with sound.
    std::string first = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!try_open()) {
      Log::line("client: no audio device (" + first + "); playing silently");
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return;
    }
  }
  mixer_.set_device_active(true);
  SDL_PauseAudioDevice(device_, 0);
  Log::line("client: audio through \"" + driver_ + "\" at " + std::to_string(rate_) + " Hz");
}

AudioDevice::~AudioDevice() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);  // waits for the callback to finish
  mixer_.set_device_active(false);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDevice::try_open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{}, have{};
  want.freq = Mixer::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &AudioDevice::callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (!device_) return false;
  rate_ = have.freq;
  const char* d = SDL_GetCurrentAudioDriver();
  driver_ = d ? d : "?";
  return true;
}

void AudioDevice::callback(void* user, Uint8* stream, int len) {
  auto* self = static_cast<AudioDevice*>(user);
  int frames = len / static_cast<int>(2 * sizeof(float));
  self->mixer_.mix(reinterpret_cast<float*>(stream), frames, self->rate_);
}

}  // namespace dd::client
