// Audio on SDL2_mixer: one mixer channel per AudioChannel, chunks cached per clip, pitch by a
// resampled copy of the chunk. Without a sound device CreateAudio falls back to silence, which
// keeps no thread (SDL's dummy driver would mix nothing on one, waking up all the time).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/audio.h"

struct Mix_Chunk;

namespace eng {

struct AudioOptions {
  std::string driver;          // SDL audio driver to try first; empty: SDL's choice
  std::string fallbackDriver;  // tried when the first cannot open a device; empty: silence
};

class SdlAudio : public AudioBackend {
 public:
  // Use CreateAudio; this expects Mix_OpenAudio to have succeeded.
  SdlAudio();
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  std::unique_ptr<AudioChannel> CreateChannel() override;
  void Update(double realDt) override;
  double ClipLength(const std::string& clip) override;

  // The chunk a channel plays for a clip at a pitch (cached); null when the clip is missing.
  Mix_Chunk* Chunk(const std::string& clip, float pitch);
  // Length in seconds of the chunk played at a pitch.
  double ChunkLength(const std::string& clip, float pitch);
  const std::string& DriverName() const { return driver_; }

  int AcquireChannel();
  void ReleaseChannel(int index);
  // A channel started or its volume changed: in the web page the output resumes if it was
  // suspended for the quiet.
  void Woken();

 private:
  struct Pitched {
    Mix_Chunk* chunk = nullptr;
    std::vector<unsigned char> data;  // samples the chunk points into
  };
  double Seconds(const Mix_Chunk* chunk) const;
  bool Audible() const;  // some channel plays at a volume above 0

  int freq_ = 0, channels_ = 0, bytesPerFrame_ = 4;
  unsigned short format_ = 0;
  std::string driver_;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;                       // null: missing
  std::map<std::pair<std::string, int>, std::unique_ptr<Pitched>> pitched_;  // pitch in 1/1000
  std::unordered_set<std::string> missingLogged_;
  std::vector<int> freeChannels_;
  int allocated_ = 0, nextChannel_ = 0;
  double quietFor_ = 0;       // seconds nothing has been audible
  bool outputQuiet_ = false;  // the page's output is suspended for the quiet
};

// SDL_mixer on a real device, else on the fallback driver if one is named, else
// eng::SilentAudio; each fallback says so in one log line.
std::unique_ptr<AudioBackend> CreateAudio(const AudioOptions& options = {});

// The same device chain, opened on a thread of its own so that a slow or failing device (a
// machine without sound spends about 100 ms finding out) does not hold up the first frame.
// Channels made meanwhile keep what they are told and pass it on, a playing clip included,
// once the device is open; Update (each frame) takes the opened device over. Call with the
// video subsystem already up: SDL's hints are set here, on the calling thread.
std::unique_ptr<AudioBackend> CreateAudioInBackground(const AudioOptions& options = {});

}  // namespace eng
