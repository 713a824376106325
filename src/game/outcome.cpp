// The arithmetic of a level's end: win gold, lucky reward draw, gold label steps.
#include "game/outcome.h"

#include <algorithm>
#include <cmath>

namespace qm {

WinGold ComputeWinGold(int32_t stars, int32_t seconds) {
  WinGold g;
  g.star = std::max(stars, 0) / 3;
  g.time = std::max(seconds, 0) / 6;
  g.total = g.star + g.time;
  return g;
}

std::optional<LuckyReward> PickLuckyReward(const std::vector<LuckyReward>& rewards, int64_t r) {
  for (const LuckyReward& reward : rewards) {
    r -= reward.probability;
    if (r <= 0) return reward;
  }
  return std::nullopt;
}

std::optional<LuckyReward> DrawLuckyReward(const std::vector<LuckyReward>& rewards, eng::Random& rng) {
  int64_t sum = 0;
  for (const LuckyReward& reward : rewards) sum += std::max(reward.probability, 0);
  if (sum <= 0) return std::nullopt;
  sum = std::min<int64_t>(sum, INT32_MAX - 1);
  // Negative weights would let an early entry win out of turn: they count as 0.
  std::vector<LuckyReward> clean = rewards;
  for (LuckyReward& reward : clean) reward.probability = std::max(reward.probability, 0);
  return PickLuckyReward(clean, rng.Range(1, static_cast<int>(sum) + 1));
}

GoldAni GoldAniFor(float addGold) {
  GoldAni a;
  a.step = addGold > 40 ? addGold / 40 : 1;
  float span = addGold - a.step;
  a.interval = span > 0 ? 3.0f / span : 0;
  return a;
}

int32_t RoundHalfEven(double v) {
  return static_cast<int32_t>(std::nearbyint(v));
}

std::vector<int32_t> GoldAniLabels(int32_t gold, float addGold) {
  std::vector<int32_t> labels;
  if (addGold <= 0) return {gold};
  GoldAni a = GoldAniFor(addGold);
  float left = addGold;
  do {
    left -= a.step;
    labels.push_back(RoundHalfEven(static_cast<double>(gold) - left));
  } while (left > 0 && labels.size() < 100000);
  return labels;
}

}  // namespace qm
