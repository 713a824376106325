// Audio behind an interface: SDL_mixer plays for real, the silent back end only keeps the
// state that tests read.
#pragma once

#include <memory>
#include <string>

namespace eng {

class AudioChannel {
 public:
  virtual ~AudioChannel() = default;
  virtual void SetClip(const std::string& clip) = 0;  // resource path ("Sound/click")
  virtual const std::string& Clip() const = 0;
  virtual void Play() = 0;  // from the start
  virtual void Stop() = 0;
  virtual bool IsPlaying() const = 0;
  virtual void SetMute(bool mute) = 0;  // keeps playing, silently
  virtual bool Mute() const = 0;
  virtual void SetVolume(float volume) = 0;  // 0..1
  virtual float Volume() const = 0;
  virtual void SetPitch(float pitch) = 0;  // 1 = normal speed; changes length too
  virtual float Pitch() const = 0;
  virtual void SetLoop(bool loop) = 0;
  virtual bool Loop() const = 0;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::unique_ptr<AudioChannel> CreateChannel() = 0;
  // Called once a frame with the real time elapsed.
  virtual void Update(double realDt) = 0;
  // Length in seconds of a clip at pitch 1; 0 when it is missing.
  virtual double ClipLength(const std::string& clip) = 0;
};

}  // namespace eng
