// The game's own music and effects: they decode, have the lengths the game expects, make a real
// signal through SDL_mixer, and the sound folder stays small.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/resources.h"
#include "engine/sdl/sdl_audio.h"
#include "sdl_fixture.h"

namespace qmtest {
namespace {

TEST(ShippedSounds, DecodeWithTheirLengthsAndStaySmall) {
  eng::LogCapture log;
  eng::Resources::SetRoot(AssetsDir().string());
  auto backend = eng::CreateAudio({"dummy", ""});
  auto* audio = dynamic_cast<eng::SdlAudio*>(backend.get());
  ASSERT_NE(audio, nullptr);
  struct Case {
    const char* clip;
    double minSeconds, maxSeconds;
  } cases[] = {{"Sound/BGM", 30, 40},
               {"Sound/click", 0.05, 0.5},
               {"Sound/sucConnection", 0.2, 1.5},
               {"Sound/win", 1, 3}};
  for (const Case& c : cases) {
    double length = audio->ClipLength(c.clip);
    EXPECT_GE(length, c.minSeconds) << c.clip;
    EXPECT_LE(length, c.maxSeconds) << c.clip;
  }
  uintmax_t bytes = 0;
  for (const auto& f : std::filesystem::recursive_directory_iterator(AssetsDir() / "Sound"))
    if (f.is_regular_file()) bytes += f.file_size();
  EXPECT_LT(bytes, 2u * 1024 * 1024);
}

TEST(ShippedSounds, EffectsAndMusicAreHeardOnTheDiskDriver) {
  eng::LogCapture log;
  eng::Resources::SetRoot(AssetsDir().string());
  TempDir dir;
  for (const char* clip : {"Sound/BGM", "Sound/click", "Sound/sucConnection", "Sound/win"}) {
    std::string out = dir.File(std::string(clip + 6) + ".raw");
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    {
      auto backend = eng::CreateAudio({"disk", ""});
      auto* audio = dynamic_cast<eng::SdlAudio*>(backend.get());
      ASSERT_NE(audio, nullptr);
      auto ch = audio->CreateChannel();
      ch->SetClip(clip);
      ch->Play();
      SDL_Delay(200);
    }
    unsetenv("SDL_DISKAUDIOFILE");
    std::string raw = ReadFile(out);
    int peak = 0;
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
      int16_t s;
      std::memcpy(&s, raw.data() + i, 2);
      peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    EXPECT_GT(peak, 2000) << clip << " is heard";
    EXPECT_LT(peak, 32767) << clip << " does not clip";
  }
}

}  // namespace
}  // namespace qmtest
