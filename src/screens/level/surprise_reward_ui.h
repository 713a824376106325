// The lucky reward: three gift boxes, one weighted draw of gold whichever box is picked.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/config.h"
#include "ui/ui_base.h"

namespace qm {

class SurpriseRewardUI : public UIBase {
 public:
  static std::shared_ptr<SurpriseRewardUI> Create();
  void Init();
  std::string GetTypeName() const override { return "SurpriseRewardUI"; }
  // Builds the view once; a pop-up shown again after the one above it closed keeps its view
  // (a rebuild would pay its gold or start its countdown a second time).
  void Build();
  void Attach();
  void onClickBtnGift();

  std::vector<LuckyReward> luckyRewards;
};

}  // namespace qm
