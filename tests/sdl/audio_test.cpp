// SDL_mixer audio on the dummy driver (real mixing, no sound card): channels at once, looping,
// mute that keeps playing, pitch by resampling, and the fallback chain when no device opens.
#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/null_platform.h"
#include "engine/sdl/sdl_audio.h"
#include "sdl_fixture.h"

namespace qmtest {
namespace {

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.Path() / "Sound");
    WriteSineWav(dir_.Path() / "Sound" / "short.wav", 0.1);
    WriteSineWav(dir_.Path() / "Sound" / "long.wav", 1.0);
    eng::Resources::SetRoot(dir_.Path().string());
  }
  void TearDown() override { eng::Resources::SetRoot(AssetsDir().string()); }

  eng::LogCapture log_;
  TempDir dir_;
};

TEST_F(AudioTest, ChannelsPlayTogetherLoopAndMuteWithoutStopping) {
  auto backend = eng::CreateAudio({"dummy", ""});
  auto* audio = dynamic_cast<eng::SdlAudio*>(backend.get());
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->DriverName(), "dummy");
  EXPECT_NEAR(audio->ClipLength("Sound/short"), 0.1, 0.001);

  auto a = audio->CreateChannel(), b = audio->CreateChannel(), music = audio->CreateChannel();
  a->SetClip("Sound/long");
  b->SetClip("Sound/long");
  music->SetClip("Sound/short");
  music->SetLoop(true);
  a->Play();
  b->Play();
  music->Play();
  EXPECT_TRUE(a->IsPlaying());
  EXPECT_TRUE(b->IsPlaying());
  b->SetMute(true);
  SDL_Delay(300);  // past the end of the short clip, well before the end of the long one
  EXPECT_TRUE(a->IsPlaying());
  EXPECT_TRUE(b->IsPlaying()) << "muted still plays";
  EXPECT_TRUE(b->Mute());
  EXPECT_TRUE(music->IsPlaying()) << "looping music starts over";
  a->Stop();
  EXPECT_FALSE(a->IsPlaying());
  EXPECT_TRUE(b->IsPlaying());

  // A clip that does not loop ends on its own.
  auto once = audio->CreateChannel();
  once->SetClip("Sound/short");
  once->Play();
  SDL_Delay(300);
  EXPECT_FALSE(once->IsPlaying());
}

// Largest sample magnitude in 16-bit samples [from, to) bytes of a raw file.
int Peak(const std::string& raw, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i + 1 < std::min(to, raw.size()); i += 2) {
    int16_t v = static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | (static_cast<uint8_t>(raw[i + 1]) << 8));
    peak = std::max(peak, std::abs(static_cast<int>(v)));
  }
  return peak;
}

TEST_F(AudioTest, MuteSilencesTheMixAndUnmuteBringsTheSoundBack) {
  // SDL's disk driver writes the mix to a file in real time: the real signal to look at.
  std::string out = dir_.File("mix.raw");
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  size_t mutedBytes = 0;
  {
    auto backend = eng::CreateAudio({"disk", ""});
    auto* audio = dynamic_cast<eng::SdlAudio*>(backend.get());
    ASSERT_NE(audio, nullptr);
    auto ch = audio->CreateChannel();
    ch->SetClip("Sound/long");
    ch->SetMute(true);
    ch->Play();
    SDL_Delay(250);
    mutedBytes = std::filesystem::file_size(out);
    ch->SetMute(false);
    ch->SetVolume(0.5f);
    SDL_Delay(250);
  }
  unsetenv("SDL_DISKAUDIOFILE");
  std::string raw = ReadFile(out);
  ASSERT_GT(mutedBytes, 0u);
  ASSERT_GT(raw.size(), mutedBytes + 8000);
  EXPECT_EQ(Peak(raw, 0, mutedBytes), 0) << "muted means silent";
  int peak = Peak(raw, mutedBytes, raw.size());
  EXPECT_GT(peak, 4000) << "unmuted at half volume is heard";
  EXPECT_LT(peak, 9000) << "half volume of a 12000 peak";
}

TEST_F(AudioTest, PitchMakesAResampledChunkOfTheRightLength) {
  auto backend = eng::CreateAudio({"dummy", ""});
  auto* audio = dynamic_cast<eng::SdlAudio*>(backend.get());
  ASSERT_NE(audio, nullptr);
  double base = audio->ChunkLength("Sound/long", 1.0f);
  EXPECT_NEAR(audio->ChunkLength("Sound/long", 1.05f) / base, 1 / 1.05, 0.002);
  EXPECT_NEAR(audio->ChunkLength("Sound/long", 0.8f) / base, 1 / 0.8, 0.002);
  EXPECT_EQ(audio->Chunk("Sound/long", 1.05f), audio->Chunk("Sound/long", 1.05f)) << "cached per pitch";
  EXPECT_NE(audio->Chunk("Sound/long", 1.05f), audio->Chunk("Sound/long", 1.0f));

  auto ch = audio->CreateChannel();
  ch->SetClip("Sound/short");
  ch->SetPitch(1.05f);
  ch->Play();
  EXPECT_TRUE(ch->IsPlaying());
  EXPECT_FLOAT_EQ(ch->Pitch(), 1.05f);
}

TEST_F(AudioTest, MissingClipIsLoggedOnceAndDoesNotPlay) {
  auto backend = eng::CreateAudio({"dummy", ""});
  auto ch = backend->CreateChannel();
  ch->SetClip("Sound/nothing");
  ch->Play();
  ch->Play();
  EXPECT_FALSE(ch->IsPlaying());
  EXPECT_EQ(log_.Count("clip missing"), 1);
  EXPECT_EQ(backend->ClipLength("Sound/nothing"), 0);
}

TEST_F(AudioTest, NoDeviceFallsBackToDummyThenToSilenceWithOneLogLine) {
  {
    auto backend = eng::CreateAudio({"no-such-driver", "dummy"});
    EXPECT_NE(dynamic_cast<eng::SdlAudio*>(backend.get()), nullptr);
    EXPECT_EQ(log_.Count("no sound device"), 1);
  }
  log_.Clear();
  auto backend = eng::CreateAudio({"no-such-driver", "nor-this-one"});
  auto* silent = dynamic_cast<eng::SilentAudio*>(backend.get());
  ASSERT_NE(silent, nullptr);
  EXPECT_EQ(log_.Count("no sound device"), 1);
  EXPECT_EQ(log_.Entries().size(), 1u);
  // The silent back end still keeps state the game can read.
  auto ch = backend->CreateChannel();
  ch->SetClip("Sound/short");
  ch->Play();
  EXPECT_TRUE(ch->IsPlaying());
  EXPECT_NEAR(backend->ClipLength("Sound/short"), 0.1, 0.001);
}

int ThreadCount() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// A machine without sound keeps no audio thread: SDL's audio stays shut and the sounds are
// silent, whether the device is opened at once or beside the first frames.
TEST_F(AudioTest, WithoutASoundDeviceNoAudioThreadIsLeftRunning) {
  eng::AudioOptions none;
  none.driver = "no-such-driver";  // and the fallback left as it is
  const int threads = ThreadCount();
  for (bool background : {false, true}) {
    SCOPED_TRACE(background ? "in the background" : "at once");
    log_.Clear();
    auto backend = background ? eng::CreateAudioInBackground(none) : eng::CreateAudio(none);
    EXPECT_NEAR(backend->ClipLength("Sound/short"), 0.1, 0.001);  // waits for the device
    backend->Update(0.1);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_EQ(log_.Count("sounds are silent"), 1);
  }
}

// The device opens beside the first frames: what channels are told meanwhile is passed on,
// a playing looped clip keeps playing on the device, and a failing device still falls back
// with one log line, given on the main thread.
TEST_F(AudioTest, DeviceOpenedInTheBackgroundTakesOverEarlyChannels) {
  struct Case {
    eng::AudioOptions options;
    bool mixed;  // ends on SDL_mixer (else silent)
    int said;    // "no sound device" lines
  } cases[] = {
      {{"dummy", ""}, true, 0},
      {{"no-such-driver", "dummy"}, true, 1},
      {{"no-such-driver", "nor-this-one"}, false, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.options.driver + " then " + c.options.fallbackDriver);
    log_.Clear();
    auto backend = eng::CreateAudioInBackground(c.options);
    auto music = backend->CreateChannel(), muted = backend->CreateChannel(),
         stopped = backend->CreateChannel();
    music->SetClip("Sound/short");
    music->SetLoop(true);
    music->SetVolume(0.5f);
    music->Play();
    muted->SetClip("Sound/long");
    muted->SetMute(true);
    muted->Play();
    stopped->SetClip("Sound/long");
    stopped->Play();
    stopped->Stop();
    EXPECT_TRUE(music->IsPlaying());
    // Clip lengths need the device: this waits for it.
    EXPECT_NEAR(backend->ClipLength("Sound/short"), 0.1, 0.001);
    EXPECT_EQ(log_.Count("no sound device"), c.said);
    SDL_Delay(250);  // past the end of the short clip: a looped one starts over
    backend->Update(0.25);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(music->Loop());
    EXPECT_FLOAT_EQ(music->Volume(), 0.5f);
    EXPECT_TRUE(muted->IsPlaying());
    EXPECT_TRUE(muted->Mute());
    EXPECT_FALSE(stopped->IsPlaying());
    auto late = backend->CreateChannel();  // made after the device opened
    late->SetClip("Sound/long");
    late->Play();
    EXPECT_TRUE(late->IsPlaying());
    if (c.mixed) {
      // Real mixing: a clip that does not loop ends on its own, which the silent end never does.
      auto once = backend->CreateChannel();
      once->SetClip("Sound/short");
      once->Play();
      SDL_Delay(300);
      EXPECT_FALSE(once->IsPlaying());
    }
    music.reset(), muted.reset(), stopped.reset(), late.reset();
  }
}

// A backend dropped (channels first, as always) before its device finished opening ends
// cleanly, and the device can be opened again.
TEST_F(AudioTest, BackgroundDeviceDroppedWhileOpening) {
  for (int i = 0; i < 5; ++i) {
    auto backend = eng::CreateAudioInBackground({"dummy", ""});
    auto ch = backend->CreateChannel();
    ch->SetClip("Sound/short");
    ch->Play();
    ch.reset();
    backend.reset();
  }
  auto again = eng::CreateAudio({"dummy", ""});
  EXPECT_NE(dynamic_cast<eng::SdlAudio*>(again.get()), nullptr);
}

}  // namespace
}  // namespace qmtest
