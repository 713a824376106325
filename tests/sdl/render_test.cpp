// Picture tests of the SDL renderer on the software surface: shapes, fills, clips, blending,
// sprites, placeholders and screenshots, checked pixel by pixel.
#include <cstring>

#include "sdl_fixture.h"

namespace qmtest {
namespace {

using eng::Color;
using eng::DrawImage;
using eng::DrawList;
using eng::FillMethod;
using eng::PopClip;
using eng::PushClip;
using eng::RectF;

constexpr Color kRed{255, 0, 0, 255};
constexpr uint32_t kBlack = 0xFF000000u, kRedPx = 0xFFFF0000u;

DrawImage Plain(RectF r, Color c = kRed) {
  DrawImage img;
  img.rect = r;
  img.color = c;
  return img;
}

DrawList List(std::vector<eng::DrawCommand> cmds, int w = 64, int h = 64) {
  DrawList l;
  l.width = w;
  l.height = h;
  l.commands = std::move(cmds);
  return l;
}

using RenderTest = SdlFixture;

TEST_F(RenderTest, FilledRectangleHasItsColourAndNothingOutside) {
  auto p = Offscreen();
  p->GetRenderer().Render(List({Plain({0, 0, 64, 64}, {0, 255, 0, 255})}));  // a full cover: no clear needed
  EXPECT_EQ(p->PixelAt(63, 63), 0xFF00FF00u);
  p->GetRenderer().Render(List({Plain({8, 8, 16, 16})}));
  EXPECT_EQ(p->PixelAt(8, 8), kRedPx);
  EXPECT_EQ(p->PixelAt(23, 23), kRedPx);
  EXPECT_EQ(p->PixelAt(24, 24), kBlack);
  EXPECT_EQ(p->PixelAt(7, 10), kBlack);
}

struct FillCase {
  const char* name;
  FillMethod method;
  float amount;
  int origin;
  bool clockwise;
  std::vector<std::pair<int, int>> lit, dark;
};

TEST_F(RenderTest, FillAmountCoversItsShare) {
  // A 40 x 40 square at the origin; the centre is (20, 20).
  const FillCase cases[] = {
      {"half from left", FillMethod::Horizontal, 0.5f, 0, true, {{2, 20}, {18, 20}}, {{22, 20}, {38, 20}}},
      {"half from right", FillMethod::Horizontal, 0.5f, 1, true, {{22, 20}, {38, 20}}, {{2, 20}, {18, 20}}},
      {"quarter from bottom",
       FillMethod::Vertical,
       0.25f,
       0,
       true,
       {{20, 31}, {20, 38}},
       {{20, 28}, {20, 2}}},
      {"quarter from top", FillMethod::Vertical, 0.25f, 1, true, {{20, 2}, {20, 8}}, {{20, 11}, {20, 38}}},
      {"radial quarter from top clockwise",
       FillMethod::Radial360,
       0.25f,
       2,
       true,
       {{30, 10}},
       {{10, 10}, {30, 30}, {10, 30}}},
      {"radial quarter from top anticlockwise",
       FillMethod::Radial360,
       0.25f,
       2,
       false,
       {{10, 10}},
       {{30, 10}, {30, 30}}},
      {"radial three quarters from bottom",
       FillMethod::Radial360,
       0.75f,
       0,
       true,
       {{10, 30}, {10, 10}, {30, 10}},
       {{30, 30}}},
      {"nothing", FillMethod::Horizontal, 0.0f, 0, true, {}, {{2, 20}, {38, 20}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = Offscreen();
    DrawImage img = Plain({0, 0, 40, 40});
    img.fill = c.method;
    img.fillAmount = c.amount;
    img.fillOrigin = c.origin;
    img.fillClockwise = c.clockwise;
    p->GetRenderer().Render(List({img}));
    for (auto [x, y] : c.lit) EXPECT_EQ(p->PixelAt(x, y), kRedPx) << x << "," << y;
    for (auto [x, y] : c.dark) EXPECT_EQ(p->PixelAt(x, y), kBlack) << x << "," << y;
  }
  // Half a horizontal fill lights half the columns.
  auto p = Offscreen();
  DrawImage img = Plain({0, 0, 40, 40});
  img.fill = FillMethod::Horizontal;
  img.fillAmount = 0.5f;
  p->GetRenderer().Render(List({img}));
  int lit = 0;
  for (int x = 0; x < 64; ++x) lit += p->PixelAt(x, 20) == kRedPx;
  EXPECT_EQ(lit, 20);
}

TEST_F(RenderTest, ClipsCutAndNestedClipsIntersect) {
  auto p = Offscreen();
  p->GetRenderer().Render(
      List({PushClip{{0, 0, 20, 64}}, Plain({0, 0, 64, 64}), PopClip{}, Plain({0, 50, 64, 4})}));
  EXPECT_EQ(p->PixelAt(10, 10), kRedPx);
  EXPECT_EQ(p->PixelAt(30, 10), kBlack);
  EXPECT_EQ(p->PixelAt(40, 51), kRedPx) << "pop restores drawing everywhere";

  p->GetRenderer().Render(List(
      {PushClip{{0, 0, 20, 64}}, PushClip{{10, 0, 40, 64}}, Plain({0, 0, 64, 64}), PopClip{}, PopClip{}}));
  EXPECT_EQ(p->PixelAt(5, 10), kBlack);
  EXPECT_EQ(p->PixelAt(15, 10), kRedPx);
  EXPECT_EQ(p->PixelAt(25, 10), kBlack);

  // Clips that do not overlap leave nothing (SDL would read an empty clip as "no clip").
  p->GetRenderer().Render(List({PushClip{{0, 0, 10, 64}}, PushClip{{30, 0, 10, 64}}, Plain({0, 0, 64, 64})}));
  EXPECT_EQ(p->PixelAt(5, 10), kBlack);
  EXPECT_EQ(p->PixelAt(35, 10), kBlack);
}

TEST_F(RenderTest, OpacityBlendsOverWhatIsBelow) {
  auto p = Offscreen();
  p->GetRenderer().Render(
      List({Plain({0, 0, 64, 64}, {0, 0, 255, 255}), Plain({0, 0, 32, 32}, {255, 0, 0, 128})}));
  Rgba px = Split(p->PixelAt(10, 10));
  EXPECT_NEAR(px.r, 128, 2);
  EXPECT_EQ(px.g, 0);
  EXPECT_NEAR(px.b, 127, 2);
  EXPECT_EQ(p->PixelAt(40, 40), 0xFF0000FFu);
}

TEST_F(RenderTest, RotationTurnsAboutThePivot) {
  auto p = Offscreen();
  DrawImage bar = Plain({12, 28, 40, 8});  // horizontal bar through the centre (32, 32)
  bar.rotationDeg = 90;
  p->GetRenderer().Render(List({bar}));
  EXPECT_EQ(p->PixelAt(32, 16), kRedPx);
  EXPECT_EQ(p->PixelAt(16, 32), kBlack);
  // Rotated sprites take SDL's own path; a plain one and a sprite must agree.
  WritePng("white", 4, 4, [](int, int) { return 0xFFFFFFFFu; });
  bar.sprite = "Images/white";
  p->GetRenderer().Render(List({bar}));
  EXPECT_EQ(p->PixelAt(32, 16), kRedPx);
  EXPECT_EQ(p->PixelAt(16, 32), kBlack);
}

TEST_F(RenderTest, RoundedCornersLeaveTheCornersOut) {
  auto p = Offscreen();
  DrawImage r = Plain({0, 0, 40, 40});
  r.cornerRadius = 15;
  p->GetRenderer().Render(List({r}));
  EXPECT_EQ(p->PixelAt(1, 1), kBlack);
  EXPECT_EQ(p->PixelAt(38, 38), kBlack);
  EXPECT_EQ(p->PixelAt(20, 1), kRedPx);
  EXPECT_EQ(p->PixelAt(20, 20), kRedPx);
}

// Opaque pictures are copied without blending, but only while nothing makes them translucent:
// a faded one still shows what is below, and a picture with one clear pixel is blended.
TEST_F(RenderTest, OpaquePicturesStillBlendWhenFadedOrWhenAnyPixelIsClear) {
  WritePng("solid", 8, 8, [](int, int) { return 0xFF00FF00u; });
  WritePng("holed", 8, 8, [](int x, int y) { return x == 0 && y == 0 ? 0x0000FF00u : 0xFF00FF00u; });
  struct Case {
    const char* sprite;
    uint8_t alpha;
    RectF rect;  // 8 x 8 is copied as it is; 16 x 16 stretched
    int x, y;    // the pixel looked at
    bool blue;   // the blue backdrop shows through
  } cases[] = {
      {"Images/solid", 255, {0, 0, 8, 8}, 3, 3, false},  {"Images/solid", 128, {0, 0, 8, 8}, 3, 3, true},
      {"Images/solid", 128, {0, 0, 16, 16}, 8, 8, true}, {"Images/holed", 255, {0, 0, 8, 8}, 0, 0, true},
      {"Images/holed", 255, {0, 0, 8, 8}, 3, 3, false},
  };
  auto p = Offscreen();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sprite) + " alpha " + std::to_string(c.alpha) + " " +
                 std::to_string(c.rect.w));
    DrawImage img;
    img.sprite = c.sprite;
    img.rect = c.rect;
    img.color.a = c.alpha;
    p->GetRenderer().Render(List({Plain({0, 0, 64, 64}, {0, 0, 255, 255}), img}));
    Rgba px = Split(p->PixelAt(c.x, c.y));
    EXPECT_EQ(px.a, 255);
    EXPECT_EQ(px.b > 64, c.blue) << px.r << "," << px.g << "," << px.b;
  }
}

TEST_F(RenderTest, SpritesAreTintedAndNineSliceKeepsBorders) {
  // 8 x 8: a two-pixel red frame round a blue middle.
  WritePng("frame", 8, 8, [](int x, int y) {
    bool border = x < 2 || y < 2 || x >= 6 || y >= 6;
    return border ? 0xFFFF0000u : 0xFF0000FFu;
  });
  auto p = Offscreen();
  DrawImage img;
  img.sprite = "Images/frame";
  img.rect = {0, 0, 64, 64};
  img.slice[0] = img.slice[1] = img.slice[2] = img.slice[3] = 2;
  img.sliceScale = 3;  // borders 6 window pixels wide
  p->GetRenderer().Render(List({img}));
  EXPECT_EQ(Split(p->PixelAt(2, 32)).r, 255);
  EXPECT_EQ(Split(p->PixelAt(61, 32)).r, 255);
  EXPECT_EQ(p->PixelAt(12, 32), 0xFF0000FFu) << "the middle stretches, the border does not";
  EXPECT_EQ(p->PixelAt(50, 50), 0xFF0000FFu);

  // Tint multiplies: red border times a half-grey tint.
  img.slice[0] = img.slice[1] = img.slice[2] = img.slice[3] = 0;
  img.color = {128, 128, 128, 255};
  img.rect = {0, 0, 8, 8};
  p->GetRenderer().Render(List({img}));
  Rgba px = Split(p->PixelAt(0, 0));
  EXPECT_NEAR(px.r, 128, 2);
  EXPECT_EQ(px.g, 0);
  EXPECT_EQ(p->Sdl().SpriteSize("Images/frame").x, 8);
}

TEST_F(RenderTest, MissingSpriteIsAPlaceholderLoggedOnce) {
  auto p = Offscreen();
  DrawImage img;
  img.sprite = "Images/nope";
  img.rect = {0, 0, 32, 32};
  DrawList l = List({img});
  p->GetRenderer().Render(l);
  p->GetRenderer().Render(l);
  EXPECT_EQ(log_.Count("sprite missing"), 1);
  EXPECT_EQ(p->PixelAt(1, 1), 0xFFFF00FFu);  // magenta check
  EXPECT_EQ(p->PixelAt(10, 1), kBlack);      // black check
  EXPECT_EQ(p->Sdl().SpriteSize("Images/nope").x, 0);
}

TEST_F(RenderTest, FramesAreIdenticalRunToRunAndSaveAsPng) {
  WritePng("grad", 16, 16, [](int x, int y) { return 0xFF000000u | (x * 16 << 16) | (y * 16 << 8); });
  DrawImage spr;
  spr.sprite = "Images/grad";
  spr.rect = {3.5f, 5.25f, 50, 37};
  spr.rotationDeg = 17;
  DrawImage ring = Plain({10, 10, 40, 40}, {0, 255, 0, 200});
  ring.fill = FillMethod::Radial360;
  ring.fillAmount = 0.6f;
  DrawList l = List({spr, ring});
  auto a = Offscreen(), b = Offscreen();
  a->GetRenderer().Render(l);
  b->GetRenderer().Render(l);
  SDL_Surface* sa = a->Surface();
  SDL_Surface* sb = b->Surface();
  ASSERT_EQ(sa->pitch, sb->pitch);
  EXPECT_EQ(std::memcmp(sa->pixels, sb->pixels, sa->pitch * sa->h), 0);

  std::string file = dir_.File("shot.png");
  ASSERT_TRUE(a->GetRenderer().SavePng(file));
  SDL_Surface* back = IMG_Load(file.c_str());
  ASSERT_NE(back, nullptr);
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_ARGB8888, 0);
  EXPECT_EQ(conv->w, 64);
  for (int y = 0; y < 64; y += 7)
    for (int x = 0; x < 64; x += 7)
      ASSERT_EQ(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(conv->pixels) + y * conv->pitch)[x],
                a->PixelAt(x, y));
  SDL_FreeSurface(conv);
  SDL_FreeSurface(back);
  EXPECT_FALSE(a->GetRenderer().SavePng(dir_.File("no/such/dir/x.png")));
}

TEST_F(RenderTest, ListInOtherUnitsIsScaledToTheOutput) {
  // A list laid out at twice the surface size (a high-DPI list on a small target) still fits.
  auto p = Offscreen();
  p->GetRenderer().Render(List({Plain({64, 64, 64, 64})}, 128, 128));
  EXPECT_EQ(p->PixelAt(20, 20), kBlack);
  EXPECT_EQ(p->PixelAt(40, 40), kRedPx);
  // Clips are in the list's units too.
  p->GetRenderer().Render(List({PushClip{{0, 0, 64, 128}}, Plain({0, 0, 128, 128}), PopClip{}}, 128, 128));
  EXPECT_EQ(p->PixelAt(20, 20), kRedPx);
  EXPECT_EQ(p->PixelAt(40, 20), kBlack);
}

}  // namespace
}  // namespace qmtest
