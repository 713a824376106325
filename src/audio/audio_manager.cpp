// Music, effects and effect sequences.
#include "audio/audio_manager.h"

#include "core/task_runner.h"
#include "data/local_save.h"
#include "data/save_model.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"

namespace qm {

void AudioManager::OnCreated() {
  TolvarSingleton<AudioManager>::OnCreated();
  if (GetNode()->IsDestroyed()) return;  // a second copy: the first one keeps playing
  audioSourceList.clear();
  for (const auto& c : GetNode()->Components())
    if (auto* source = dynamic_cast<AudioSource*>(c.get())) audioSourceList.push_back(&source->Channel());
  if (!audioSourceList.empty() && audioSourceList.size() < 3)
    eng::Log::Warning("audio node has fewer than three channels; adding the rest");
  while (audioSourceList.size() < 3) audioSourceList.push_back(&GetNode()->Add<AudioSource>()->Channel());
  musicSource = audioSourceList[0];
  effectSource = audioSourceList[1];
  effectSource1 = audioSourceList[2];
  musicSource->SetLoop(true);
}

void AudioManager::PlayBGM(const std::string& bgmPath) {
  if (!enableBGM || !musicSource) return;
  std::optional<AudioClip> clip = AudioSource::Load(bgmPath);
  if (!clip) {
    eng::Log::Warning("No music file: " + bgmPath);
    return;
  }
  if (musicSource->Clip() != clip->name) {
    musicSource->SetClip(clip->name);
    musicSource->Play();
  }
  SetMusicOn(SaveModel::MusicSwith());
}

void AudioManager::SetMusicOn(bool music_on) {
  if (musicSource) musicSource->SetMute(!music_on);
}

void AudioManager::SetSoundOn(bool sound_on) {
  LocalSave::SetSound(sound_on);
  for (eng::AudioChannel* c : {effectSource, effectSource1})
    if (c) c->SetMute(!sound_on);
}

std::optional<AudioClip> AudioManager::PlaySingle(const std::string& audioPath) {
  std::optional<AudioClip> clip = AudioSource::Load(audioPath);
  if (clip) PlaySingle(*clip, 1);
  return clip;
}

void AudioManager::PlaySingle(const AudioClip& clip, float volume) {
  if (!SaveModel::SoundSwith() || !effectSource) return;
  eng::AudioChannel* channel = effectSource->IsPlaying() ? effectSource1 : effectSource;
  channel->SetClip(clip.name);
  channel->SetVolume(volume < 0 || volume > 1 ? 1.0f : volume);
  channel->Play();
}

void AudioManager::SetMusicPitch(float pitch) {
  if (musicSource) musicSource->SetPitch(pitch);
}

bool AudioManager::isAnySoundOn() const {
  for (const eng::AudioChannel* c : audioSourceList)
    if (!c->Mute()) return true;
  return false;
}

eng::TaskHandle AudioManager::PlayAList(std::vector<std::string> soundsList) {
  eng::Engine* engine = eng::Engine::Current();
  if (!engine) return {};
  return engine->Tasks().Start(PlayListTask(std::move(soundsList)), GetNode());
}

eng::Task AudioManager::PlayListTask(std::vector<std::string> names) {
  for (const std::string& name : names) {
    eng::Log::Info(name);
    std::optional<AudioClip> clip = AudioSource::Load("Sounds/" + name);
    if (!clip) {
      eng::Log::Warning("No Sound file!!:" + name);
      co_await eng::NextFrame();
      continue;
    }
    PlaySingle(*clip, 1);
    co_await eng::WaitSeconds(clip->length);
  }
}

void AudioManager::Randomize_sound_fax(const std::vector<AudioClip>& clips) {
  if (clips.empty() || !effectSource) return;
  eng::Random& random = eng::Random::Shared();
  const AudioClip& clip = clips[static_cast<size_t>(random.Range(0, static_cast<int>(clips.size())))];
  effectSource->SetPitch(random.Range(low_pitch_range, high_pitch_range));
  effectSource->SetClip(clip.name);
  effectSource->Play();
}

void AudioManager::PlayButtonSound(std::function<void()> action) {
  if (TaskRunner* runner = TaskRunner::Instance()) runner->WaitForSeconds(1.0f, std::move(action));
}

}  // namespace qm
