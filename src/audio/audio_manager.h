// Background music and sound effects on three channels of one persistent node: a looping music
// channel and two effect channels, so that two effects can overlap. The music switch mutes the
// music (it keeps running); the sound switch is read each time an effect is about to play.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_source.h"
#include "core/tolvar_singleton.h"
#include "engine/tasks.h"

namespace qm {

class AudioManager : public TolvarSingleton<AudioManager> {
 public:
  const char* Kind() const override { return "AudioManager"; }

  eng::AudioChannel* effectSource = nullptr;
  eng::AudioChannel* effectSource1 = nullptr;
  eng::AudioChannel* musicSource = nullptr;
  std::vector<eng::AudioChannel*> audioSourceList;
  float low_pitch_range = 0.95f;
  float high_pitch_range = 1.05f;
  bool enableBGM = true;

  void OnCreated() override;

  // Starts the music at the path, or, when it already plays, only applies the music switch. A
  // missing clip is logged and leaves the music as it was.
  void PlayBGM(const std::string& bgmPath);
  void SetMusicOn(bool music_on);
  // Stores the switch under "UseSound" and mutes or unmutes both effect channels.
  void SetSoundOn(bool sound_on);
  // Plays the clip at the path under the sound switch; returns the loaded clip (also when the
  // switch is off), nullopt when there is none.
  std::optional<AudioClip> PlaySingle(const std::string& audioPath);
  void PlaySingle(const AudioClip& clip) { PlaySingle(clip, 1); }
  // The first effect channel, or the second while the first is busy; a volume outside 0..1
  // plays at 1.
  void PlaySingle(const AudioClip& clip, float volume);
  void SetMusicPitch(float pitch);
  bool isAnySoundOn() const;
  // Plays "Sounds/<name>" for each name in turn, each after the one before has ended.
  eng::TaskHandle PlayAList(std::vector<std::string> soundsList);
  // One of the clips at a random pitch on the first effect channel, whatever the sound switch.
  void Randomize_sound_fax(const std::vector<AudioClip>& clips);
  void PlayButtonSound() {}
  // Runs the action a second later; plays nothing.
  void PlayButtonSound(std::function<void()> action);

 private:
  eng::Task PlayListTask(std::vector<std::string> names);
};

}  // namespace qm
