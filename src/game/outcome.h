// The arithmetic of a level's end: gold for stars and seconds, the lucky reward's weighted draw
// and the steps of the counting gold label.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/random.h"
#include "game/config.h"

namespace qm {

struct WinGold {
  int32_t star = 0;   // stars / 3
  int32_t time = 0;   // seconds / 6
  int32_t total = 0;  // the sum
};
// Gold for a won level; negative inputs count as 0, so a win never takes gold.
WinGold ComputeWinGold(int32_t stars, int32_t seconds);

// The prize of a draw r (1..sum of the weights): the first entry after whose weight r drops to 0
// or below. None when the table is empty or every weight is 0 or less.
std::optional<LuckyReward> PickLuckyReward(const std::vector<LuckyReward>& rewards, int64_t r);
// Draws r uniformly from 1 to the sum of the (positive) weights and picks the prize.
std::optional<LuckyReward> DrawLuckyReward(const std::vector<LuckyReward>& rewards, eng::Random& rng);

// One animation of the gold label counting up by addGold: `step` gold every `interval`
// seconds, over about 3 seconds and at most 40 steps.
struct GoldAni {
  float step = 1;
  float interval = 0;
};
GoldAni GoldAniFor(float addGold);
// The label values of a whole animation, in order (the last is `gold`): what the player sees.
std::vector<int32_t> GoldAniLabels(int32_t gold, float addGold);
// Rounds half to even, as the counting label does.
int32_t RoundHalfEven(double v);

}  // namespace qm
