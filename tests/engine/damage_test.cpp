// Damage between two pictures: the region covers every pixel that can differ (the old and new
// places of what changed, text that sticks out of its box, turned pictures), leaves still parts
// alone, keeps commands that only shifted in the list, and gives up for a new size or most of
// the window.
#include "engine/damage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

eng::DrawImage Box(float x, float y, float w, float h, eng::Color c = {200, 100, 50, 255}) {
  eng::DrawImage d;
  d.rect = {x, y, w, h};
  d.color = c;
  return d;
}

eng::DrawText Label(const std::string& text, float x, float y, float w, float h) {
  eng::DrawText t;
  t.text = text;
  t.rect = {x, y, w, h};
  return t;
}

// Ten pixels a character, twenty high: a block wider than its box when the text is long.
eng::Vec2 Measure(const eng::DrawText& t) {
  return {10.0f * static_cast<float>(t.text.size()), 20};
}

// A still screen: a backdrop, a row of tiles, a clipped list and a label.
eng::DrawList Screen() {
  eng::DrawList l;
  l.width = 540;
  l.height = 960;
  l.commands.push_back(Box(0, 0, 540, 960, {20, 30, 40, 255}));
  for (int i = 0; i < 5; ++i) l.commands.push_back(Box(20.0f + 100 * i, 100, 80, 80));
  l.commands.push_back(eng::PushClip{{0, 400, 540, 200}});
  l.commands.push_back(Box(10, 420, 100, 50));
  l.commands.push_back(eng::PopClip{});
  l.commands.push_back(Label("12:00", 200, 800, 140, 40));
  return l;
}

// True when every pixel of r lies in the damage.
bool Covers(const eng::Damage& d, const eng::PixelRect& r) {
  if (d.full) return true;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      bool in = false;
      for (const eng::PixelRect& p : d.rects) in = in || p.Contains({x, y, 1, 1});
      if (!in) return false;
    }
  return true;
}

long long Area(const eng::Damage& d) {
  long long a = 0;
  for (const eng::PixelRect& r : d.rects) a += r.Area();
  return a;
}

eng::DrawImage& Command(eng::DrawList& l, size_t i) {
  return std::get<eng::DrawImage>(l.commands[i]);
}

TEST(Damage, CoversWhatChangedAndLittleElse) {
  struct Case {
    const char* what;
    std::function<void(eng::DrawList&)> change;
    std::vector<eng::PixelRect> covered;  // pixels that must be in the damage
    long long most;                       // largest damaged area allowed
  } cases[] = {
      {"nothing", [](eng::DrawList&) {}, {}, 0},
      {"a tile moves: its old and new place",
       [](eng::DrawList& l) { Command(l, 1).rect.x += 30; },
       {{20, 100, 110, 80}},
       120 * 90},
      {"a tile fades", [](eng::DrawList& l) { Command(l, 3).color.a = 100; }, {{220, 100, 80, 80}}, 90 * 90},
      {"a tile turns: the corners it sweeps",
       [](eng::DrawList& l) { Command(l, 5).rotationDeg = 45; },
       {{420 - 16, 100 - 16, 112, 112}},
       125 * 125},
      // The damage stays inside the clip the changed command is drawn through.
      {"a clipped box moves partly out of its clip",
       [](eng::DrawList& l) { Command(l, 7).rect.y = 350; },
       {{10, 400, 100, 70}},
       110 * 80},
      {"the clip itself moves",
       [](eng::DrawList& l) { std::get<eng::PushClip>(l.commands[6]).rect.y = 410; },
       {{10, 420, 100, 50}},
       110 * 60},
      // The label's box is 140 wide; "12:00:00 longer" is 150: the block sticks out on both sides.
      {"a label's text grows past its box",
       [](eng::DrawList& l) { std::get<eng::DrawText>(l.commands[9]).text = "12:00:00 longer"; },
       {{195, 800, 150, 40}},
       160 * 50},
      {"a tile is added between others (the rest only shifted)",
       [](eng::DrawList& l) { l.commands.insert(l.commands.begin() + 2, Box(60, 300, 40, 40)); },
       {{60, 300, 40, 40}},
       50 * 50},
      {"a tile is removed",
       [](eng::DrawList& l) { l.commands.erase(l.commands.begin() + 4); },
       {{320, 100, 80, 80}},
       90 * 90},
      {"two overlapping boxes are added on top",
       [](eng::DrawList& l) {
         l.commands.push_back(Box(100, 600, 50, 50, {1, 2, 3, 255}));
         l.commands.push_back(Box(120, 620, 50, 50, {4, 5, 6, 255}));
       },
       {{100, 600, 70, 70}},
       80 * 80},
      {"an invisible change",
       [](eng::DrawList& l) {
         Command(l, 2).color = {0, 0, 0, 0};
       },
       {{120, 100, 80, 80}},
       90 * 90},
      {"two far corners: two small rectangles, not their span",
       [](eng::DrawList& l) {
         l.commands.push_back(Box(0, 0, 10, 10, {9, 9, 9, 255}));
         l.commands.push_back(Box(530, 950, 10, 10, {9, 9, 9, 255}));
       },
       {{0, 0, 10, 10}, {530, 950, 10, 10}},
       2 * 14 * 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::DrawList before = Screen(), after = Screen();
    c.change(after);
    eng::Damage d = eng::FindDamage(before, after, Measure);
    EXPECT_FALSE(d.full);
    for (const eng::PixelRect& r : c.covered) EXPECT_TRUE(Covers(d, r)) << r.x << "," << r.y;
    EXPECT_LE(Area(d), c.most);
    EXPECT_LE(d.rects.size(), eng::kMaxDamageRects);
  }
}

TEST(Damage, SwappedOrderIsDamage) {
  // The same two commands in the other order overlap the other way.
  eng::DrawList before = Screen();
  before.commands.push_back(Box(100, 600, 50, 50, {1, 2, 3, 255}));
  before.commands.push_back(Box(120, 620, 50, 50, {4, 5, 6, 255}));
  eng::DrawList after = before;
  std::swap(after.commands[10], after.commands[11]);
  eng::Damage d = eng::FindDamage(before, after, Measure);
  EXPECT_TRUE(Covers(d, {120, 620, 30, 30}));
}

TEST(Damage, WholeFrameWhenTheCanvasChangesOrMostOfItMoves) {
  struct Case {
    const char* what;
    std::function<void(eng::DrawList&)> change;
  } cases[] = {
      {"a new window size", [](eng::DrawList& l) { l.width = 600; }},
      {"a new clear colour",
       [](eng::DrawList& l) {
         l.clear = {1, 2, 3, 255};
       }},
      {"the backdrop changes", [](eng::DrawList& l) { Command(l, 0).color.r = 99; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::DrawList before = Screen(), after = Screen();
    c.change(after);
    eng::Damage d = eng::FindDamage(before, after, Measure);
    EXPECT_TRUE(d.full);
    EXPECT_TRUE(d.rects.empty());
  }
}

TEST(Damage, ManyScatteredChangesStayFewRectangles) {
  eng::DrawList before = Screen(), after = Screen();
  for (int i = 0; i < 40; ++i) {
    before.commands.push_back(Box(13.0f * i, 23.0f * i, 6, 6));
    after.commands.push_back(Box(13.0f * i, 23.0f * i, 6, 6, {1, 1, 1, 255}));
  }
  eng::Damage d = eng::FindDamage(before, after, Measure);
  ASSERT_FALSE(d.full);
  EXPECT_LE(d.rects.size(), eng::kMaxDamageRects);
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(Covers(d, {13 * i, 23 * i, 6, 6})) << i;
}

// A template can place a node anywhere; a position no int can hold must still give damage that
// covers the screen's part of it, without overflowing on the way.
TEST(Damage, AbsurdPositionsStayInReach) {
  constexpr float kHuge = 5e13f;
  struct Case {
    eng::RectF rect;
  } cases[] = {{{-kHuge, 100, 2 * kHuge, 80}}, {{0, kHuge, 540, 10}}, {{std::nanf(""), 0, 100, 100}}};
  for (const Case& c : cases) {
    eng::PixelRect p = eng::PixelRect::Around(c.rect, 1);
    EXPECT_GE(p.w, 0);
    EXPECT_GE(p.h, 0);
    eng::DrawList before = Screen(), after = Screen();
    after.commands.push_back(Box(c.rect.x, c.rect.y, c.rect.w, c.rect.h));
    eng::Damage d = eng::FindDamage(before, after, Measure);
    if (c.rect.x < 0 && c.rect.w > 0) {
      EXPECT_TRUE(Covers(d, {0, 100, 540, 80}));
    }
  }
}

}  // namespace
