// The revive pop-up: for a few seconds it offers 120 more seconds for a rewarded video; declined
// or run out, the level is lost.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/ui_base.h"

namespace qm {

class TextTimer;

class RebornUI : public UIBase {
 public:
  using CallBack = std::function<void(const std::string&)>;
  static std::shared_ptr<RebornUI> Create(CallBack cb);
  void Init(CallBack cb);
  std::string GetTypeName() const override { return "RebornUI"; }

  // Builds the view once; a pop-up shown again after the one above it closed keeps its view
  // (a rebuild would pay its gold or start its countdown a second time).
  void Build();
  void Attach();
  void RefteshHeart();
  void OnClickAdBtn();
  void OnClickCloseBtn();

  CallBack callBack;
  TextTimer* textTimer = nullptr;
  eng::Image* heart = nullptr;
  int32_t totalTime = 5;

 private:
  void Answer(const char* answer);
  bool answered_ = false;
};

}  // namespace qm
