// SDL2_mixer channels, the per-pitch chunk cache and the device fallback chain.
#include "engine/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <unordered_set>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/log.h"
#include "engine/null_platform.h"
#include "engine/resources.h"

namespace eng {
namespace {

class SdlChannel : public AudioChannel {
 public:
  explicit SdlChannel(SdlAudio& audio) : audio_(audio), index_(audio.AcquireChannel()) {}
  ~SdlChannel() override {
    Mix_HaltChannel(index_);
    audio_.ReleaseChannel(index_);
  }
  void SetClip(const std::string& clip) override {
    if (clip == clip_) return;
    Stop();
    clip_ = clip;
  }
  const std::string& Clip() const override { return clip_; }
  void Play() override {
    chunk_ = clip_.empty() ? nullptr : audio_.Chunk(clip_, pitch_);
    if (!chunk_) {
      Stop();
      return;
    }
    ApplyVolume();
    if (Mix_PlayChannel(index_, chunk_, loop_ ? -1 : 0) < 0) {
      chunk_ = nullptr;
      Log::Warning(std::string("audio: cannot play ") + clip_ + ": " + Mix_GetError());
    }
    audio_.Woken();
  }
  void Stop() override {
    Mix_HaltChannel(index_);
    chunk_ = nullptr;
  }
  bool IsPlaying() const override { return chunk_ && Mix_Playing(index_) && Mix_GetChunk(index_) == chunk_; }
  void SetMute(bool mute) override {
    mute_ = mute;
    ApplyVolume();
  }
  bool Mute() const override { return mute_; }
  void SetVolume(float volume) override {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolume();
  }
  float Volume() const override { return volume_; }
  // Takes effect at the next Play: the mixer cannot change a playing chunk's speed.
  void SetPitch(float pitch) override { pitch_ = pitch > 0 ? pitch : 1.0f; }
  float Pitch() const override { return pitch_; }
  // Takes effect at the next Play, like the pitch.
  void SetLoop(bool loop) override { loop_ = loop; }
  bool Loop() const override { return loop_; }

 private:
  void ApplyVolume() {
    Mix_Volume(index_, mute_ ? 0 : static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME)));
    audio_.Woken();
  }

  SdlAudio& audio_;
  int index_;
  std::string clip_;
  Mix_Chunk* chunk_ = nullptr;
  bool mute_ = false, loop_ = false;
  float volume_ = 1.0f, pitch_ = 1.0f;
};

}  // namespace

SdlAudio::SdlAudio() {
  int channels = 0;
  Mix_QuerySpec(&freq_, &format_, &channels);
  channels_ = channels;
  bytesPerFrame_ = std::max(1, static_cast<int>(SDL_AUDIO_BITSIZE(format_) / 8) * channels_);
  const char* name = SDL_GetCurrentAudioDriver();
  driver_ = name ? name : "";
  allocated_ = Mix_AllocateChannels(16);
}

SdlAudio::~SdlAudio() {
  Mix_HaltChannel(-1);
  for (auto& [key, p] : pitched_) Mix_FreeChunk(p->chunk);
  pitched_.clear();
  for (auto& [clip, chunk] : chunks_)
    if (chunk) Mix_FreeChunk(chunk);
  chunks_.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudio::AcquireChannel() {
  if (!freeChannels_.empty()) {
    int i = freeChannels_.back();
    freeChannels_.pop_back();
    return i;
  }
  int i = nextChannel_++;
  if (i >= allocated_) allocated_ = Mix_AllocateChannels(std::max(16, allocated_ * 2));
  return i;
}

void SdlAudio::ReleaseChannel(int index) {
  freeChannels_.push_back(index);
}

// The page's Web Audio output mixes on the page's own thread, silence included, as long as
// its context runs: after a spell of nothing audible (music switched off, no sound playing) the
// page suspends it, and resumes it as soon as something is to be heard. The spell lets the
// last sound's tail, still in the output's buffers, play out. The desktop's device just runs.
#ifdef __EMSCRIPTEN__
namespace {
constexpr double kQuietBeforeSuspend = 0.5;

EM_JS(void, qm_js_audio_quiet, (int quiet), {
  if (Module["qmAudioQuiet"]) Module["qmAudioQuiet"](quiet != 0);
});
}  // namespace

bool SdlAudio::Audible() const {
  for (int i = 0; i < allocated_; ++i)
    if (Mix_Playing(i) && Mix_Volume(i, -1) > 0) return true;
  return false;
}

void SdlAudio::Update(double realDt) {
  quietFor_ = Audible() ? 0 : quietFor_ + realDt;
  if (!outputQuiet_ && quietFor_ >= kQuietBeforeSuspend) {
    outputQuiet_ = true;
    qm_js_audio_quiet(1);
  }
}

void SdlAudio::Woken() {
  if (!outputQuiet_ || !Audible()) return;
  quietFor_ = 0;
  outputQuiet_ = false;
  qm_js_audio_quiet(0);
}
#else
void SdlAudio::Update(double /*realDt*/) {}
void SdlAudio::Woken() {}
#endif

double SdlAudio::Seconds(const Mix_Chunk* chunk) const {
  if (!chunk || freq_ <= 0) return 0;
  return static_cast<double>(chunk->alen) / bytesPerFrame_ / freq_;
}

Mix_Chunk* SdlAudio::Chunk(const std::string& clip, float pitch) {
  Mix_Chunk* base;
  auto it = chunks_.find(clip);
  if (it != chunks_.end()) {
    base = it->second;
  } else {
    std::string file = Resources::FindFile(clip, ResourceKind::Audio);
    base = file.empty() ? nullptr : Mix_LoadWAV(file.c_str());
    if (!base && missingLogged_.insert(clip).second)
      Log::Warning("audio: clip missing: " + clip +
                   (file.empty() ? "" : std::string(" (") + Mix_GetError() + ")"));
    chunks_[clip] = base;
  }
  int milli = static_cast<int>(std::lround(pitch * 1000));
  if (!base || milli == 1000 || milli <= 0) return base;
  auto key = std::make_pair(clip, milli);
  auto pit = pitched_.find(key);
  if (pit != pitched_.end()) return pit->second->chunk;
  // Playing the samples as if recorded at freq * pitch and converting back to freq gives a
  // copy that is faster and higher by `pitch` (and 1/pitch as long).
  SDL_AudioCVT cvt;
  int srcRate = static_cast<int>(std::lround(static_cast<double>(freq_) * milli / 1000));
  if (SDL_BuildAudioCVT(&cvt, format_, static_cast<Uint8>(channels_), srcRate, format_,
                        static_cast<Uint8>(channels_), freq_) < 0) {
    Log::Warning(std::string("audio: cannot resample ") + clip + ": " + SDL_GetError());
    return base;
  }
  auto p = std::make_unique<Pitched>();
  cvt.len = static_cast<int>(base->alen);
  p->data.resize(static_cast<size_t>(cvt.len) * std::max(1, cvt.len_mult));
  std::copy(base->abuf, base->abuf + base->alen, p->data.begin());
  cvt.buf = p->data.data();
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
    Log::Warning(std::string("audio: cannot resample ") + clip + ": " + SDL_GetError());
    return base;
  }
  int len = cvt.needed ? cvt.len_cvt : cvt.len;
  len -= len % bytesPerFrame_;
  p->data.resize(static_cast<size_t>(len));
  p->chunk = Mix_QuickLoad_RAW(p->data.data(), static_cast<Uint32>(len));
  if (!p->chunk) return base;
  Mix_Chunk* result = p->chunk;
  pitched_[key] = std::move(p);
  return result;
}

double SdlAudio::ChunkLength(const std::string& clip, float pitch) {
  return Seconds(Chunk(clip, pitch));
}

double SdlAudio::ClipLength(const std::string& clip) {
  return ChunkLength(clip, 1.0f);
}

std::unique_ptr<AudioChannel> SdlAudio::CreateChannel() {
  return std::make_unique<SdlChannel>(*this);
}

namespace {

// Frames the device asks the mixer for at a time. The page's Web Audio output calls the mixer
// on the page's own thread once per buffer: a larger one wakes it less often, at 46 ms a
// buffer, still quick enough for a tap's sound.
#ifdef __EMSCRIPTEN__
constexpr int kMixFrames = 2048;
#else
constexpr int kMixFrames = 1024;
#endif

// Opens SDL's audio and the mixer on the driver SDL's hint names (or SDL's own choice). Sets
// no hints, so it may run beside the main thread. "" on success, else why it failed.
std::string OpenMixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SDL_GetError();
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, kMixFrames) != 0) {
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return why.empty() ? "cannot open" : why;
  }
  return "";
}

void SetDriverHint(const std::string& driver) {
  if (!driver.empty()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
}

// After the first driver's attempt (why: "" when it worked): the fallback driver, else silence.
// Main thread only: it sets SDL's hint.
std::unique_ptr<AudioBackend> FinishOpening(const AudioOptions& options, const std::string& why) {
  if (why.empty()) {
    if (!options.driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return std::make_unique<SdlAudio>();
  }
  if (!options.fallbackDriver.empty()) {
    SetDriverHint(options.fallbackDriver);
    std::string again = OpenMixer();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (again.empty()) {
      Log::Info("audio: no sound device (" + why + "); mixing on the " + options.fallbackDriver + " driver");
      return std::make_unique<SdlAudio>();
    }
  }
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  Log::Warning("audio: no sound device (" + why + "); sounds are silent");
  return std::make_unique<SilentAudio>();
}

// A channel of DeferredAudio: keeps its settings until the device is open, then hands them to
// a real channel and forwards everything.
class LateChannel : public AudioChannel {
 public:
  void Attach(std::unique_ptr<AudioChannel> real) {
    real_ = std::move(real);
    real_->SetClip(clip_);
    real_->SetMute(mute_);
    real_->SetVolume(volume_);
    real_->SetPitch(pitch_);
    real_->SetLoop(loop_);
    if (playing_) real_->Play();  // a little late, rather than never
  }
  void SetClip(const std::string& clip) override {
    if (real_) return real_->SetClip(clip);
    if (clip != clip_) playing_ = false;
    clip_ = clip;
  }
  const std::string& Clip() const override { return real_ ? real_->Clip() : clip_; }
  void Play() override {
    if (real_) return real_->Play();
    playing_ = !clip_.empty();
  }
  void Stop() override {
    if (real_) return real_->Stop();
    playing_ = false;
  }
  bool IsPlaying() const override { return real_ ? real_->IsPlaying() : playing_; }
  void SetMute(bool mute) override {
    if (real_) return real_->SetMute(mute);
    mute_ = mute;
  }
  bool Mute() const override { return real_ ? real_->Mute() : mute_; }
  void SetVolume(float volume) override {
    if (real_) return real_->SetVolume(volume);
    volume_ = std::clamp(volume, 0.0f, 1.0f);
  }
  float Volume() const override { return real_ ? real_->Volume() : volume_; }
  void SetPitch(float pitch) override {
    if (real_) return real_->SetPitch(pitch);
    pitch_ = pitch > 0 ? pitch : 1.0f;
  }
  float Pitch() const override { return real_ ? real_->Pitch() : pitch_; }
  void SetLoop(bool loop) override {
    if (real_) return real_->SetLoop(loop);
    loop_ = loop;
  }
  bool Loop() const override { return real_ ? real_->Loop() : loop_; }

  std::function<void(LateChannel*)> onDestroy;
  ~LateChannel() override {
    real_.reset();
    if (onDestroy) onDestroy(this);
  }

 private:
  std::unique_ptr<AudioChannel> real_;
  std::string clip_;
  bool playing_ = false, mute_ = false, loop_ = false;
  float volume_ = 1.0f, pitch_ = 1.0f;
};

class DeferredAudio : public AudioBackend {
 public:
  explicit DeferredAudio(const AudioOptions& options) : options_(options) {
    Mix_Init(MIX_INIT_OGG);
    SetDriverHint(options.driver);
    // An SDL thread, not a std::thread: SDL frees what it keeps per thread (its error text)
    // only for threads it made.
    opening_ = SDL_CreateThread(
        [](void* self) {
          auto* me = static_cast<DeferredAudio*>(self);
          me->why_ = OpenMixer();
          me->opened_ = true;
          return 0;
        },
        "audio-open", this);
    if (!opening_) why_ = OpenMixer(), opened_ = true;  // no thread: open it here
  }
  ~DeferredAudio() override {
    Take(true);  // a device opened meanwhile is closed by its backend
    for (LateChannel* c : waiting_) c->onDestroy = nullptr;
  }

  std::unique_ptr<AudioChannel> CreateChannel() override {
    Take(false);
    if (real_) return real_->CreateChannel();
    auto c = std::make_unique<LateChannel>();
    c->onDestroy = [this](LateChannel* gone) { waiting_.erase(gone); };
    waiting_.insert(c.get());
    return c;
  }
  void Update(double realDt) override {
    Take(false);
    if (real_) real_->Update(realDt);
  }
  // Needs the clip loaded: waits for the device when it is not open yet.
  double ClipLength(const std::string& clip) override {
    Take(true);
    return real_->ClipLength(clip);
  }

 private:
  // Takes the opened device over when it is ready (or, with wait, once it is).
  void Take(bool wait) {
    if (real_) return;
    if (!wait && !opened_) return;
    if (opening_) SDL_WaitThread(opening_, nullptr);
    opening_ = nullptr;
    real_ = FinishOpening(options_, why_);
    for (LateChannel* c : waiting_) {
      c->onDestroy = nullptr;
      c->Attach(real_->CreateChannel());
    }
    waiting_.clear();
  }

  AudioOptions options_;
  SDL_Thread* opening_ = nullptr;
  std::atomic<bool> opened_{false};
  std::string why_;  // written by the opening thread before opened_
  std::unique_ptr<AudioBackend> real_;
  std::unordered_set<LateChannel*> waiting_;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateAudio(const AudioOptions& options) {
  Mix_Init(MIX_INIT_OGG);
  SetDriverHint(options.driver);
  return FinishOpening(options, OpenMixer());
}

std::unique_ptr<AudioBackend> CreateAudioInBackground(const AudioOptions& options) {
  return std::make_unique<DeferredAudio>(options);
}

}  // namespace eng
