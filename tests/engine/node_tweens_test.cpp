// Node tween helpers: each drives the right property, targets its node, and fades pick the
// right component.
#include "engine/node_tweens.h"

#include <gtest/gtest.h>

#include "engine/log.h"

using namespace eng;

TEST(NodeTweens, DriveTheirPropertyAndTargetTheNode) {
  World world;
  TweenManager tweens;
  Node* n = world.CreateNode("n");
  auto* img = n->Add<Image>();
  img->fillAmount = 0;
  DoMove(tweens, *n, Vec2{100, 50}, 1);
  DoScale(tweens, *n, 2.0f, 1);
  DoRotate(tweens, *n, 90, 1);
  DoColor(tweens, *n, Color{0, 0, 0, 255}, 1);
  DoFillAmount(tweens, *n, 1, 1);
  tweens.Update(0.5, 0.5);
  EXPECT_EQ(n->rect.anchoredPosition, (Vec2{50, 25}));
  EXPECT_FLOAT_EQ(n->rect.scale.x, 1.5f);
  EXPECT_FLOAT_EQ(n->rect.scale.z, 1);
  EXPECT_FLOAT_EQ(n->rect.rotation.z, 45);
  EXPECT_EQ(img->color, (Color{128, 128, 128, 255}));
  EXPECT_FLOAT_EQ(img->fillAmount, 0.5f);
  EXPECT_EQ(tweens.Kill(n), 5);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST(NodeTweens, FadePrefersCanvasGroupThenImageThenText) {
  World world;
  TweenManager tweens;
  Node* group = world.CreateNode("group");
  auto* g = group->Add<CanvasGroup>();
  auto* gImg = group->Add<Image>();
  Node* label = world.CreateNode("label");
  auto* txt = label->Add<Text>();
  Node* bare = world.CreateNode("bare");
  DoFade(tweens, *group, 0, 1);
  DoFade(tweens, *label, 0, 1);
  LogCapture log;
  EXPECT_FALSE(DoFade(tweens, *bare, 0, 1));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "bare"));
  tweens.Update(1, 1);
  EXPECT_FLOAT_EQ(g->alpha, 0);
  EXPECT_EQ(gImg->color.a, 255);  // the group fades, not the picture under it
  EXPECT_EQ(txt->color.a, 0);
}

TEST(NodeTweens, PunchScaleReturnsToStart) {
  World world;
  TweenManager tweens;
  Node* n = world.CreateNode("n");
  n->rect.scale = {1.2f, 1.2f, 1};
  DoPunchScale(tweens, *n, Vec2{0.3f, 0.3f}, 0.4f, 5);
  bool moved = false;
  for (int i = 0; i < 24; ++i) {
    tweens.Update(1.0 / 60, 1.0 / 60);
    moved = moved || n->rect.scale.x != 1.2f;
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(n->rect.scale, (Vec3{1.2f, 1.2f, 1}));
}
