// The end of a level in numbers: gold for stars and seconds, the lucky reward's weighted draw and
// the counting gold label.
#include "game/outcome.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(WinGold, StarsAndSecondsPayWholeGold) {
  struct Case {
    int stars, seconds, star, time, total;
  };
  for (Case c : {Case{25, 100, 8, 16, 24}, Case{2, 5, 0, 0, 0}, Case{3, 6, 1, 1, 2},
                 Case{300, 0, 100, 0, 100}, Case{10, -30, 3, 0, 3}, Case{-5, 12, 0, 2, 2}}) {
    qm::WinGold g = qm::ComputeWinGold(c.stars, c.seconds);
    EXPECT_EQ(g.star, c.star) << c.stars << "/" << c.seconds;
    EXPECT_EQ(g.time, c.time) << c.stars << "/" << c.seconds;
    EXPECT_EQ(g.total, c.total) << c.stars << "/" << c.seconds;
  }
}

TEST(LuckyReward, TheDrawWalksTheWeightsInTableOrder) {
  const std::vector<qm::LuckyReward> table{{10, 70}, {50, 20}, {100, 10}};
  struct Case {
    int64_t r;
    int gold;
  };
  for (Case c : {Case{1, 10}, Case{70, 10}, Case{71, 50}, Case{90, 50}, Case{91, 100}, Case{100, 100}})
    EXPECT_EQ(qm::PickLuckyReward(table, c.r)->gold, c.gold) << c.r;
  EXPECT_FALSE(qm::PickLuckyReward({}, 1));
  eng::Random rng(1);
  EXPECT_FALSE(qm::DrawLuckyReward({}, rng));
  EXPECT_FALSE(qm::DrawLuckyReward({{10, 0}, {20, 0}}, rng));
  // A negative weight counts as nothing rather than letting the next entry win early.
  for (int k = 0; k < 200; ++k) EXPECT_EQ(qm::DrawLuckyReward({{10, -50}, {20, 5}}, rng)->gold, 20);
}

TEST(LuckyReward, EachPrizeComesUpInProportionToItsWeight) {
  const std::vector<qm::LuckyReward> table{{10, 70}, {50, 20}, {100, 10}};
  eng::Random rng(7);
  std::map<int, int> seen;
  const int n = 20000;
  for (int k = 0; k < n; ++k) ++seen[qm::DrawLuckyReward(table, rng)->gold];
  EXPECT_NEAR(seen[10] / double(n), 0.70, 0.02);
  EXPECT_NEAR(seen[50] / double(n), 0.20, 0.02);
  EXPECT_NEAR(seen[100] / double(n), 0.10, 0.02);
}

TEST(GoldAni, TheLabelCountsUpToTheNewGoldInAtMostFortySteps) {
  struct Case {
    float add;
    size_t steps;
    float interval;
  };
  for (Case c :
       {Case{20, 20, 3.0f / 19}, Case{100, 40, 3.0f / 97.5f}, Case{1, 1, 0}, Case{40, 40, 3.0f / 39}}) {
    std::vector<int32_t> labels = qm::GoldAniLabels(500, c.add);
    EXPECT_EQ(labels.size(), c.steps) << c.add;
    EXPECT_EQ(labels.back(), 500) << c.add;
    EXPECT_TRUE(std::is_sorted(labels.begin(), labels.end())) << c.add;
    EXPECT_FLOAT_EQ(qm::GoldAniFor(c.add).interval, c.interval) << c.add;
  }
  EXPECT_EQ(qm::GoldAniLabels(80, -1), std::vector<int32_t>{80});
  EXPECT_EQ(qm::RoundHalfEven(2.5), 2);
  EXPECT_EQ(qm::RoundHalfEven(3.5), 4);
}

}  // namespace
