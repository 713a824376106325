// Music and effects on the silent back end: which channel plays what, muted or not, how loud.
#include "audio/audio_manager.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/task_runner.h"
#include "data/save_model.h"
#include "engine/null_platform.h"
#include "engine/resources.h"
#include "game/config.h"
#include "support/harness.h"
#include "support/test_env.h"

namespace qm {
namespace {

void WriteWav(const std::filesystem::path& file, double seconds) {
  std::filesystem::create_directories(file.parent_path());
  qmtest::WriteSineWav(file, seconds, 8000);
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveModel::Reset();
    Config::Reset();
    Config::Instance().Init();  // the shipped configuration, for the record's defaults
    SaveModel::CreateSave();
    for (const char* name : {"Sound/BGM", "Sound/Other"})
      WriteWav(assets_.Path() / (std::string(name) + ".wav"), 4);
    for (const char* name : {"Sound/click", "Sound/win", "Sound/sucConnection", "Sounds/a", "Sounds/c"})
      WriteWav(assets_.Path() / (std::string(name) + ".wav"), 0.5);
    eng::Resources::SetRoot(assets_.Path().string());
    audio_ = AudioManager::Instance();
    ASSERT_NE(audio_, nullptr);
  }
  void TearDown() override {
    SaveModel::Reset();
    Config::Reset();
  }

  const eng::SilentChannel& Silent(const eng::AudioChannel* c) {
    return *dynamic_cast<const eng::SilentChannel*>(c);
  }

  qmtest::TempDir assets_;
  qmtest::Harness h_;
  AudioManager* audio_ = nullptr;
};

TEST_F(AudioTest, CreatesThreeChannelsWithALoopingMusicChannel) {
  ASSERT_EQ(audio_->audioSourceList.size(), 3u);
  EXPECT_EQ(audio_->musicSource, audio_->audioSourceList[0]);
  EXPECT_EQ(audio_->effectSource, audio_->audioSourceList[1]);
  EXPECT_EQ(audio_->effectSource1, audio_->audioSourceList[2]);
  EXPECT_TRUE(audio_->musicSource->Loop());
  EXPECT_FALSE(audio_->effectSource->Loop());
  EXPECT_EQ(AudioManager::Instance(), audio_);
}

TEST_F(AudioTest, PreparedNodeKeepsItsChannelsInOrder) {
  h_.World().CreateNode("Prepared");  // unrelated node first
  AudioManager::Instance()->GetNode()->Destroy();
  h_.Frames(1);
  eng::Node* node = h_.World().CreateNode("AudioNode");
  AudioSource* first = node->Add<AudioSource>();
  node->Add<AudioSource>();
  node->Add<AudioSource>();
  AudioManager* prepared = node->Add<AudioManager>();
  EXPECT_EQ(AudioManager::Instance(), prepared);
  ASSERT_EQ(prepared->audioSourceList.size(), 3u);
  EXPECT_EQ(prepared->musicSource, &first->Channel());
}

TEST_F(AudioTest, PlayBgmDoesNotRestartMusicThatPlays) {
  audio_->PlayBGM("Sound/BGM");
  h_.Seconds(1);
  audio_->PlayBGM("Sound/BGM");
  EXPECT_EQ(Silent(audio_->musicSource).PlayCount(), 1);
  EXPECT_TRUE(audio_->musicSource->IsPlaying());
  audio_->PlayBGM("Sound/Other");  // another tune does start
  EXPECT_EQ(Silent(audio_->musicSource).PlayCount(), 2);
  EXPECT_EQ(audio_->musicSource->Clip(), "Sound/Other");
}

TEST_F(AudioTest, MusicSwitchOffStartsMutedAndUnmutesWithoutRestart) {
  SaveModel::MusicSwith(false);
  audio_->PlayBGM("Sound/BGM");
  EXPECT_TRUE(audio_->musicSource->IsPlaying());
  EXPECT_TRUE(audio_->musicSource->Mute());
  h_.Seconds(6);  // past the clip's length: the loop keeps it going
  audio_->SetMusicOn(true);
  EXPECT_FALSE(audio_->musicSource->Mute());
  EXPECT_TRUE(audio_->musicSource->IsPlaying());
  EXPECT_EQ(Silent(audio_->musicSource).PlayCount(), 1);
}

TEST_F(AudioTest, MissingMusicIsLoggedAndLeavesTheMusicAlone) {
  audio_->PlayBGM("Sound/BGM");
  audio_->PlayBGM("Sound/NoSuchTune");
  EXPECT_TRUE(h_.Log().Contains(eng::LogLevel::Warning, "No music file: Sound/NoSuchTune"));
  EXPECT_EQ(audio_->musicSource->Clip(), "Sound/BGM");
  audio_->enableBGM = false;
  audio_->PlayBGM("Sound/Other");
  EXPECT_EQ(audio_->musicSource->Clip(), "Sound/BGM");
}

TEST_F(AudioTest, SoundSwitchIsReadWhenAnEffectPlays) {
  SaveModel::SoundSwith(false);
  std::optional<AudioClip> clip = audio_->PlaySingle("Sound/click");
  ASSERT_TRUE(clip);  // loaded and returned, though nothing plays
  EXPECT_EQ(clip->name, "Sound/click");
  EXPECT_FALSE(audio_->effectSource->IsPlaying());
  EXPECT_FALSE(audio_->effectSource1->IsPlaying());
  SaveModel::SoundSwith(true);
  audio_->PlaySingle("Sound/click");
  EXPECT_TRUE(audio_->effectSource->IsPlaying());
  EXPECT_FALSE(audio_->PlaySingle("Sound/none"));
}

TEST_F(AudioTest, VolumeOutsideZeroToOnePlaysAtOne) {
  struct Case {
    float volume, played;
  } cases[] = {{1.5f, 1.0f}, {-0.2f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
  AudioClip clip = *AudioSource::Load("Sound/win");
  for (const Case& c : cases) {
    audio_->effectSource->Stop();
    audio_->PlaySingle(clip, c.volume);
    EXPECT_FLOAT_EQ(audio_->effectSource->Volume(), c.played) << c.volume;
  }
}

TEST_F(AudioTest, ThirdEffectInOneFrameReplacesTheSecond) {
  audio_->PlaySingle("Sound/click");
  audio_->PlaySingle("Sound/win");
  audio_->PlaySingle("Sound/sucConnection");
  EXPECT_EQ(audio_->effectSource->Clip(), "Sound/click");
  EXPECT_EQ(audio_->effectSource1->Clip(), "Sound/sucConnection");
  EXPECT_EQ(Silent(audio_->effectSource).PlayCount(), 1);
  EXPECT_EQ(Silent(audio_->effectSource1).PlayCount(), 2);
  h_.Seconds(1);  // both ended: the first channel is free again
  audio_->PlaySingle("Sound/win");
  EXPECT_EQ(audio_->effectSource->Clip(), "Sound/win");
}

TEST_F(AudioTest, SoundOnStoresTheSwitchAndMutesOnlyEffects) {
  audio_->SetSoundOn(false);
  EXPECT_EQ(h_.Prefs().GetString("UseSound"), "no");
  EXPECT_TRUE(audio_->effectSource->Mute());
  EXPECT_TRUE(audio_->effectSource1->Mute());
  EXPECT_FALSE(audio_->musicSource->Mute());
  EXPECT_TRUE(audio_->isAnySoundOn());
  audio_->SetMusicOn(false);
  EXPECT_FALSE(audio_->isAnySoundOn());
  audio_->SetSoundOn(true);
  EXPECT_EQ(h_.Prefs().GetString("UseSound"), "yes");
  EXPECT_TRUE(audio_->isAnySoundOn());
}

TEST_F(AudioTest, SequenceSkipsAMissingNameAtTheNextFrame) {
  audio_->PlayAList({"a", "b", "c"});
  EXPECT_EQ(audio_->effectSource->Clip(), "Sounds/a");
  h_.Seconds(0.4);  // "a" lasts half a second; the next name waits for it
  EXPECT_FALSE(h_.Log().Contains("No Sound file!!:"));
  h_.Seconds(0.15);
  EXPECT_TRUE(h_.Log().Contains(eng::LogLevel::Warning, "No Sound file!!:b"));
  h_.Frames(1);  // the missing name costs one frame, no more
  // "a" may still sound out its last frame, so "c" takes whichever effect channel is free.
  EXPECT_TRUE(audio_->effectSource->Clip() == "Sounds/c" || audio_->effectSource1->Clip() == "Sounds/c");
}

TEST_F(AudioTest, RandomizedEffectIgnoresTheSwitchAndKeepsItsPitch) {
  SaveModel::SoundSwith(false);
  std::vector<AudioClip> clips = {*AudioSource::Load("Sound/click"), *AudioSource::Load("Sound/win")};
  for (int i = 0; i < 20; ++i) {
    audio_->Randomize_sound_fax(clips);
    float pitch = audio_->effectSource->Pitch();
    EXPECT_GE(pitch, 0.95f);
    EXPECT_LT(pitch, 1.05f);
    EXPECT_TRUE(audio_->effectSource->IsPlaying());
  }
  audio_->Randomize_sound_fax({});
}

TEST_F(AudioTest, ButtonSoundRunsTheActionASecondLater) {
  int runs = 0;
  audio_->PlayButtonSound([&] { ++runs; });
  h_.Seconds(0.9);
  EXPECT_EQ(runs, 0);
  h_.Seconds(0.2);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(audio_->effectSource->IsPlaying());
}

}  // namespace
}  // namespace qm
