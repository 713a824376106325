// The null back end: no window, no sound device. Same layout maths as the real one; it keeps
// the last frame and the audio state so tests and CI can play the whole game headless.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform.h"

namespace eng {

class SilentChannel : public AudioChannel {
 public:
  explicit SilentChannel(AudioBackend& backend) : backend_(backend) {}
  void SetClip(const std::string& clip) override { clip_ = clip; }
  const std::string& Clip() const override { return clip_; }
  void Play() override;
  void Stop() override { playing_ = false; }
  bool IsPlaying() const override { return playing_; }
  void SetMute(bool mute) override { mute_ = mute; }
  bool Mute() const override { return mute_; }
  void SetVolume(float volume) override { volume_ = volume < 0 ? 0 : (volume > 1 ? 1 : volume); }
  float Volume() const override { return volume_; }
  void SetPitch(float pitch) override { pitch_ = pitch > 0 ? pitch : 1.0f; }
  float Pitch() const override { return pitch_; }
  void SetLoop(bool loop) override { loop_ = loop; }
  bool Loop() const override { return loop_; }
  int PlayCount() const { return playCount_; }
  // Advances the clip position; a clip that is not looping stops at its end.
  void Advance(double realDt);

 private:
  AudioBackend& backend_;
  std::string clip_;
  bool playing_ = false, mute_ = false, loop_ = false;
  float volume_ = 1.0f, pitch_ = 1.0f;
  double position_ = 0, length_ = 0;
  int playCount_ = 0;
};

// Keeps channel state only. Clip lengths come from WAV headers (other formats count as 1 s).
class SilentAudio : public AudioBackend {
 public:
  std::unique_ptr<AudioChannel> CreateChannel() override;
  void Update(double realDt) override;
  double ClipLength(const std::string& clip) override;
  const std::vector<SilentChannel*>& Channels() const { return channels_; }
  void Forget(SilentChannel* channel);

 private:
  std::vector<SilentChannel*> channels_;
};

class NullRenderer : public Renderer {
 public:
  void Render(const DrawList& list) override {
    last_ = list;
    ++frames_;
  }
  bool SavePng(const std::string& path) override;
  Vec2 SpriteSize(const std::string& sprite) override;  // read from the PNG header
  Vec2 MeasureText(const DrawText& text) override;      // a fixed-advance estimate
  const DrawList& LastFrame() const { return last_; }
  int Frames() const { return frames_; }

 private:
  DrawList last_;
  int frames_ = 0;
};

class NullPlatform : public Platform {
 public:
  explicit NullPlatform(Vec2 windowSize = {540, 960}) : size_(windowSize) {}
  Vec2 WindowSize() const override { return size_; }
  void SetWindowSize(Vec2 size) { size_ = size; }
  // Events queued by a test or the script runner, handed out at the next poll.
  void Push(const InputEvent& e) { pending_.push_back(e); }
  bool PollEvents(InputEvents& out) override;
  Renderer& GetRenderer() override { return renderer_; }
  AudioBackend& GetAudio() override { return audio_; }
  NullRenderer& Null() { return renderer_; }
  SilentAudio& Silent() { return audio_; }
  void RequestQuit() { quit_ = true; }

 private:
  Vec2 size_;
  InputEvents pending_;
  NullRenderer renderer_;
  SilentAudio audio_;
  bool quit_ = false;
};

}  // namespace eng
