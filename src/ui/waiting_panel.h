// The reference-counted "please wait" overlay with its optional delayed appearance, and the
// dotted text animation for waiting labels.
#pragma once

#include <cstdint>
#include <string>

#include "engine/components.h"
#include "engine/tasks.h"

namespace qm {

class WaitingPanel : public eng::Component {
 public:
  static constexpr const char* kTemplate = "Prefabs/UIBase/WaitingPanel";
  const char* Kind() const override { return "WaitingPanel"; }

  int32_t reference = 0;
  eng::Image* waitingBg = nullptr;
  eng::Node* loadingImg = nullptr;
  eng::Image* loadingImageComp = nullptr;
  eng::Image* loadingImageCompInside = nullptr;
  std::string contentText;
  eng::Text* contentLabel = nullptr;
  int64_t showTime = -1;  // wall-clock ticks after which a delayed panel shows in full
  eng::Node* loadingImgGroup = nullptr;

  void Init();
  void Show(const std::string& content, bool showLogoBg, bool needDelayShow);
  void Hide() {
    if (reference > 0) --reference;
  }
  void TrueHide() { reference = 0; }
  void SetConent(const std::string& content) { contentText = content; }

  void OnEnable() override;
  void Update(const eng::Time& time) override;

 private:
  bool _inited = false;
  eng::TaskHandle wakeTask_;  // wakes an idle frame loop when the delay is over
};

class WaitingAnimation : public eng::Component {
 public:
  const char* Kind() const override { return "WaitingAnimation"; }
  eng::Text* waitingTxt = nullptr;  // the node's own label when none is set
  eng::TaskHandle animationTask;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace qm
