// Shared setup for the SDL back-end tests: a resource root with test pictures and the shipped
// fonts, an offscreen platform, and pixel helpers.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/sdl/sdl_platform.h"
#include "support/test_env.h"

namespace qmtest {

struct Rgba {
  int r, g, b, a;
};

inline Rgba Split(uint32_t argb) {
  return {static_cast<int>((argb >> 16) & 255), static_cast<int>((argb >> 8) & 255),
          static_cast<int>(argb & 255), static_cast<int>(argb >> 24)};
}

// A resource root in a scratch folder, with assets/Fonts linked in.
class SdlFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.Path() / "Images");
    std::filesystem::create_symlink(AssetsDir() / "Fonts", dir_.Path() / "Fonts");
    eng::Resources::SetRoot(dir_.Path().string());
  }
  void TearDown() override { eng::Resources::SetRoot(AssetsDir().string()); }

  // Writes Images/<name>.png of w x h filled by pixel(x, y) -> 0xAARRGGBB.
  template <class F>
  void WritePng(const std::string& name, int w, int h, F pixel) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] = pixel(x, y);
    ASSERT_EQ(IMG_SavePNG(s, (dir_.Path() / "Images" / (name + ".png")).c_str()), 0);
    SDL_FreeSurface(s);
  }

  std::unique_ptr<eng::OffscreenPlatform> Offscreen(int w = 64, int h = 64) {
    auto p = eng::CreateOffscreenPlatform(w, h);
    EXPECT_NE(p, nullptr);
    return p;
  }

  eng::LogCapture log_;
  TempDir dir_;
};

}  // namespace qmtest
