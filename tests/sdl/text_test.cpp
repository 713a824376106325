// Text on the SDL renderer: glyphs appear, the cache spares unchanged frames, accents and
// full-width text find real glyphs (falling back to the CJK font), wrapping and missing fonts.
#include <SDL_ttf.h>

#include <cstring>
#include <vector>

#include "sdl_fixture.h"

namespace qmtest {
namespace {

using eng::DrawList;
using eng::DrawText;

DrawText Label(const std::string& s, float size = 24, eng::RectF box = {0, 0, 200, 60}) {
  DrawText t;
  t.text = s;
  t.font = "Fonts/QuillmarSans";
  t.size = size;
  t.rect = box;
  t.color = {255, 255, 255, 255};
  return t;
}

DrawList List(std::vector<eng::DrawCommand> cmds, int w = 200, int h = 60) {
  DrawList l;
  l.width = w;
  l.height = h;
  l.commands = std::move(cmds);
  return l;
}

int LitPixels(const eng::OffscreenPlatform& p) {
  int n = 0;
  for (int y = 0; y < p.Surface()->h; ++y)
    for (int x = 0; x < p.Surface()->w; ++x) n += (p.PixelAt(x, y) & 0x00FFFFFF) != 0;
  return n;
}

// The pixels of one frame, to compare two renders.
std::vector<uint32_t> Snapshot(const eng::OffscreenPlatform& p) {
  std::vector<uint32_t> out;
  for (int y = 0; y < p.Surface()->h; ++y)
    for (int x = 0; x < p.Surface()->w; ++x) out.push_back(p.PixelAt(x, y));
  return out;
}

using TextTest = SdlFixture;

TEST_F(TextTest, TextDrawsGlyphsInItsColourAndPlace) {
  auto p = Offscreen(200, 60);
  DrawText t = Label("Hello");
  t.color = {0, 255, 0, 255};
  t.halign = eng::HAlign::Left;
  p->GetRenderer().Render(List({t}));
  int lit = LitPixels(*p);
  EXPECT_GT(lit, 100);
  bool anyOnRight = false;
  for (int y = 0; y < 60; ++y)
    for (int x = 120; x < 200; ++x) anyOnRight |= (p->PixelAt(x, y) & 0x00FFFFFF) != 0;
  EXPECT_FALSE(anyOnRight) << "left-aligned short text stays on the left";
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(p->PixelAt(x, y) & 0x00FF00FF, 0u) << "only green";
}

TEST_F(TextTest, UnchangedFrameReusesTheRenderedText) {
  auto p = Offscreen(200, 60);
  DrawList l = List({Label("Score 120"), Label("Level 3", 18, {0, 30, 200, 30})});
  p->GetRenderer().Render(l);
  const auto& stats = p->Sdl().Stats();
  EXPECT_EQ(stats.textRasterized, 2u);
  p->GetRenderer().Render(l);
  EXPECT_EQ(stats.textRasterized, 2u);
  EXPECT_EQ(stats.textCacheHits, 2u);
  // A colour or fade change is a tint on the same texture.
  std::get<DrawText>(l.commands[0]).color = {255, 0, 0, 128};
  p->GetRenderer().Render(l);
  EXPECT_EQ(stats.textRasterized, 2u);
  // New words are new text.
  std::get<DrawText>(l.commands[0]).text = "Score 130";
  p->GetRenderer().Render(l);
  EXPECT_EQ(stats.textRasterized, 3u);
}

TEST_F(TextTest, AccentsAndFullWidthTextGetRealGlyphs) {
  auto p = Offscreen(200, 60);
  auto& r = p->Sdl();
  // DejaVu has the Latin accents itself.
  p->GetRenderer().Render(List({Label("Élève ñandú ¿Qué? Ça")}));
  EXPECT_EQ(r.Stats().fallbackRuns, 0u);
  EXPECT_GT(LitPixels(*p), 200);

  // Ideographs and full-width punctuation come from the fallback font (cut down to what the
  // shipped texts use, so these are some of those). A missing glyph would draw the same box for
  // every character, so distinct characters must differ.
  const char* glyphs[] = {"準", "備", "：", "！"};
  std::vector<std::vector<uint32_t>> shots;
  for (const char* g : glyphs) {
    p->GetRenderer().Render(List({Label(g, 40)}));
    EXPECT_GT(LitPixels(*p), 10) << g;
    shots.push_back(Snapshot(*p));
  }
  EXPECT_GT(r.Stats().fallbackRuns, 0u);
  for (size_t i = 0; i < shots.size(); ++i)
    for (size_t j = i + 1; j < shots.size(); ++j)
      EXPECT_NE(shots[i], shots[j]) << glyphs[i] << " vs " << glyphs[j];

  // Mixed text measures wider than its Latin part alone.
  EXPECT_GT(r.MeasureText(Label("Hi 準備！")).x, r.MeasureText(Label("Hi")).x + 40);
}

TEST_F(TextTest, LogicalListOnAHighDpiTargetGetsFullResolutionText) {
  // A list in logical pixels drawn at twice the size must look like the same text laid out
  // in output pixels, not like a blown-up small texture.
  auto hi = Offscreen(400, 120), ref = Offscreen(400, 120);
  hi->GetRenderer().Render(List({Label("Crisp Ça", 24, {0, 0, 200, 60})}, 200, 60));
  ref->GetRenderer().Render(List({Label("Crisp Ça", 48, {0, 0, 400, 120})}, 400, 120));
  EXPECT_GT(LitPixels(*ref), 300);
  EXPECT_EQ(Snapshot(*hi), Snapshot(*ref));
  eng::Vec2 m = hi->Sdl().MeasureText(Label("Crisp Ça", 24, {0, 0, 200, 60}));
  eng::Vec2 m1 = Offscreen(200, 60)->Sdl().MeasureText(Label("Crisp Ça", 24, {0, 0, 200, 60}));
  EXPECT_NEAR(m.x, m1.x, 3) << "measures stay in list pixels";
}

TEST_F(TextTest, WrapsAtTheBoxWidth) {
  auto p = Offscreen(200, 60);
  auto& r = p->Sdl();
  DrawText t = Label("the quick brown fox jumps over the lazy dog", 20, {0, 0, 120, 200});
  eng::Vec2 wrapped = r.MeasureText(t);
  t.wrap = false;
  eng::Vec2 single = r.MeasureText(t);
  EXPECT_LE(wrapped.x, 120);
  EXPECT_GT(single.x, 120);
  EXPECT_GE(wrapped.y, single.y * 3);
  // Full-width text without spaces still breaks between characters.
  DrawText cjk = Label("今日はいい天気ですね。明日も晴れるでしょう。", 20, {0, 0, 100, 200});
  eng::Vec2 c = r.MeasureText(cjk);
  EXPECT_LE(c.x, 100);
  EXPECT_GT(c.y, 40);
  // A word longer than the box is cut rather than overflowing.
  EXPECT_LE(r.MeasureText(Label("Supercalifragilistic", 20, {0, 0, 60, 200})).x, 60);
  // Explicit line breaks count.
  EXPECT_GT(r.MeasureText(Label("a\nb", 20)).y, r.MeasureText(Label("ab", 20)).y);
  EXPECT_EQ(r.MeasureText(Label("a\r\nb", 20)), r.MeasureText(Label("a\nb", 20))) << "CR is not a glyph";
}

// Rows of the frame that hold any lit pixel: {first, last}, or {-1, -1}.
std::pair<int, int> LitRows(const eng::OffscreenPlatform& p) {
  int first = -1, last = -1;
  for (int y = 0; y < p.Surface()->h; ++y)
    for (int x = 0; x < p.Surface()->w; ++x)
      if ((p.PixelAt(x, y) & 0x00FFFFFF) != 0) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return {first, last};
}

// SDL_ttf draws some glyphs a row below the font's line skip at small sizes: the label must show
// those rows too, on its last line as on the others.
TEST_F(TextTest, DescendersOfTheLastLineAreNotCut) {
  ASSERT_EQ(TTF_WasInit() || TTF_Init() == 0, true);
  for (const char* font : {"Fonts/QuillmarSans", "Fonts/QuillmarSans-Bold"})
    for (int px = 10; px <= 40; px += 2) {
      std::string file = (AssetsDir() / (std::string(font) + ".ttf")).string();
      TTF_Font* f = TTF_OpenFont(file.c_str(), px);
      ASSERT_NE(f, nullptr) << file;
      SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f, "gjpqy", SDL_Color{255, 255, 255, 255});
      ASSERT_NE(glyphs, nullptr);
      SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
      int inkTop = -1, inkBottom = -1;
      for (int y = 0; y < argb->h; ++y)
        for (int x = 0; x < argb->w; ++x)
          if ((reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(argb->pixels) + y * argb->pitch)[x] >> 24) >
              0) {
            if (inkTop < 0) inkTop = y;
            inkBottom = y;
            break;
          }
      SDL_FreeSurface(argb);
      SDL_FreeSurface(glyphs);
      TTF_CloseFont(f);
      auto p = Offscreen(200, 200);
      DrawText t = Label("gjpqy", static_cast<float>(px), {0, 0, 200, 200});
      t.font = font;
      t.valign = eng::VAlign::Top;
      p->GetRenderer().Render(List({t}, 200, 200));
      auto [top, bottom] = LitRows(*p);
      EXPECT_EQ(bottom - top, inkBottom - inkTop) << font << " at " << px << " px";
      EXPECT_GE(p->GetRenderer().MeasureText(t).y, static_cast<float>(inkBottom + 1)) << font << " at " << px;
    }
}

TEST_F(TextTest, MissingFontIsLoggedOnceAndStillVisible) {
  auto p = Offscreen(200, 60);
  DrawText t = Label("Hello");
  t.font = "Fonts/NoSuchFont";
  DrawList l = List({t});
  p->GetRenderer().Render(l);
  p->GetRenderer().Render(l);
  EXPECT_EQ(log_.Count("font missing"), 1);
  bool magenta = false;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) magenta |= p->PixelAt(x, y) == 0xFFFF00FFu;
  EXPECT_TRUE(magenta);
}

}  // namespace
}  // namespace qmtest
