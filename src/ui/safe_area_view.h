// Fits the 1080-wide portrait design to any screen: content areas keep the design width and a
// height between 1920 and 2160 units, scaled down on screens wider than 9:16; the bars of the
// mask areas cover the screen around the content. AdaptScreen sizes its node like the
// canvas's "PopUp" layer.
#pragma once

#include <vector>

#include "engine/components.h"
#include "engine/tasks.h"

namespace qm {

class SafeAreaView : public eng::Component {
 public:
  const char* Kind() const override { return "SafeAreaView"; }

  std::vector<eng::Node*> areas;
  std::vector<eng::Node*> maskAreas;
  float matchWidth = 1080;
  float matchHeight = 2160;
  float minRatio = 0.5f;
  float maxRatio = 0.5625f;
  float maxShowWidthRatio = 2.2f;
  float scale = 1;
  int32_t lastWidth = 0, lastHeight = 0;

  // The fit for a screen of w x h pixels: the content's size and scale.
  struct Fit {
    eng::Vec2 position;
    eng::Vec2 size;
    float scale = 1;
  };
  Fit Compute(float screenWidth, float screenHeight) const;
  // Bar sizes for a mask area of W x H units around content of that fit.
  struct Bars {
    float left = 0, right = 0, top = 0, bottom = 0;
  };
  Bars ComputeBars(const Fit& fit, eng::Vec2 maskSize) const;

  void ResetSafeArea();
  // Sizes the bars now (the task below does it at the end of the frame, once layout settled).
  void ResetMaskAreaNow(const Fit& fit);

  void Awake() override;
  void Update(const eng::Time& time) override;

 private:
  eng::Vec2 ScreenSize() const;
};

class AdaptScreen : public eng::Component {
 public:
  const char* Kind() const override { return "AdaptScreen"; }
  void Awake() override;
};

}  // namespace qm
