// Channels from the running engine's audio back end.
#include "audio/audio_source.h"

#include "engine/engine.h"
#include "engine/null_platform.h"
#include "engine/resources.h"

namespace qm {

namespace {
eng::AudioBackend& Backend() {
  if (eng::Engine* engine = eng::Engine::Current()) return engine->GetPlatform().GetAudio();
  static eng::SilentAudio silent;
  return silent;
}
}  // namespace

AudioSource::AudioSource() : channel_(Backend().CreateChannel()) {}

AudioSource::~AudioSource() {
  if (channel_) channel_->Stop();
}

std::optional<AudioClip> AudioSource::Load(const std::string& path) {
  std::optional<std::string> found = eng::Resources::LoadAudioClip(path);
  if (!found) return std::nullopt;
  return AudioClip{*found, Backend().ClipLength(*found)};
}

}  // namespace qm
