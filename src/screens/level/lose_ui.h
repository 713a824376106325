// The lose pop-up: retry the level, or take a small gold gift for a rewarded video.
#pragma once

#include <memory>
#include <string>

#include "ui/ui_base.h"

namespace qm {

class LoseUI : public UIBase {
 public:
  static std::shared_ptr<LoseUI> Create();
  std::string GetTypeName() const override { return "LoseUI"; }
  // Builds the view once; a pop-up shown again after the one above it closed keeps its view
  // (a rebuild would pay its gold or start its countdown a second time).
  void Build();
  void Attach();
  void OnClickReStartBtn();
  void OnClickAdBtn();
  void OnClickEvaluateBtn();
  void OnClickShareBtn();
  void OnClickNoAdBtn();

  int32_t addGoldValue = 20;
};

}  // namespace qm
