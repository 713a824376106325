// The win pop-up: gold for the stars and the seconds, paid at once, doubled for a rewarded
// video, and the way on to the next level; every few wins the lucky reward opens over it.
#pragma once

#include <memory>
#include <string>

#include "ui/ui_base.h"

namespace qm {

class WinUI : public UIBase {
 public:
  static std::shared_ptr<WinUI> Create(int32_t star, int32_t time);
  void Init(int32_t star, int32_t time);
  std::string GetTypeName() const override { return "WinUI"; }
  // Builds the view once; a pop-up shown again after the one above it closed keeps its view
  // (a rebuild would pay its gold or start its countdown a second time).
  void Build();
  void Attach();
  void ShowLuckyRewards();
  void OnClickReStartBtn();
  void OnClickAdBtn();
  void OnClickEvaluateBtn();
  void OnClickShareBtn();

  int32_t starValue = 0;
  int32_t timeValue = 0;
  int32_t level = 0;
  int32_t starAddGoldValue = 0;
  int32_t timeAddGoldValue = 0;
  int32_t totalAddGoldValue = 0;
};

}  // namespace qm
