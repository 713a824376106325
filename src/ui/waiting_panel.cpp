// The waiting panel's count, delay and self-hiding, and the waiting label's dots.
#include "ui/waiting_panel.h"

#include "engine/engine.h"
#include "engine/time.h"
#include "game/config.h"
#include "ui/view_utils.h"

namespace qm {

void WaitingPanel::Init() {
  eng::Node* self = GetNode();
  eng::Node* mask = TolvarHelper::FindTheChild(self, "ImageMask");
  loadingImg = TolvarHelper::FindTheChild(self, "ImageLoading");
  eng::Node* label = TolvarHelper::FindTheChild(self, "TextContent");
  loadingImgGroup = TolvarHelper::FindTheChild(self, "ImageLoadingGroup");
  waitingBg = mask ? mask->Get<eng::Image>() : nullptr;
  contentLabel = label ? label->Get<eng::Text>() : nullptr;
  for (eng::Node* n : {mask, loadingImg, label, loadingImgGroup})
    if (n) n->SetActive(true);
  _inited = true;
}

void WaitingPanel::OnEnable() {
  if (!_inited) Init();
}

namespace {
eng::Task WakeAfter(double seconds) {
  co_await eng::WaitRealSeconds(seconds);
}
}  // namespace

void WaitingPanel::Show(const std::string& content, bool showLogoBg, bool needDelayShow) {
  if (!_inited) Init();
  ++reference;
  eng::Node* self = GetNode();
  self->SetActive(true);
  for (size_t i = 0; i < self->ChildCount(); ++i)
    if (self->Child(i)->Name() == "ImageLogo") self->Child(i)->SetActive(showLogoBg);
  float delay = Config::Instance().displayWaitingPanelDelay;
  if (delay > 0 && reference == 1 && needDelayShow) {
    if (waitingBg) waitingBg->GetNode()->SetActive(false);
    if (loadingImgGroup) loadingImgGroup->SetActive(false);
    showTime = eng::WallClock::NowTicks() +
               static_cast<int64_t>(delay * static_cast<float>(eng::WallClock::kTicksPerSecond));
    // A still screen lets the frame loop sleep until the next task is due; this one makes the
    // frame after the delay come on time, so the panel does not appear late.
    if (eng::Engine* e = eng::Engine::Current()) {
      e->Tasks().Stop(wakeTask_);
      wakeTask_ = e->Tasks().Start(WakeAfter(delay + 0.01), this);
    }
  }
  contentText = content;
}

void WaitingPanel::Update(const eng::Time&) {
  if (reference <= 0) {
    reference = 0;
    GetNode()->SetActive(false);
    showTime = -1;
    contentText.clear();
    return;
  }
  if (showTime > 0 && showTime < eng::WallClock::NowTicks()) {
    eng::Node* label = contentLabel ? contentLabel->GetNode() : nullptr;
    for (eng::Node* n : {waitingBg ? waitingBg->GetNode() : nullptr, loadingImgGroup, label})
      if (n && !n->ActiveSelf()) n->SetActive(true);
  }
  if (contentLabel) contentLabel->text = contentText;
}

namespace {
eng::Task Dots(WaitingAnimation* self) {
  static const char* const texts[] = {"waiting..", "waiting...", "waiting...."};
  for (;;)
    for (const char* t : texts) {
      if (self->waitingTxt) self->waitingTxt->text = t;
      co_await eng::WaitRealSeconds(0.7);
    }
}
}  // namespace

void WaitingAnimation::OnEnable() {
  if (!waitingTxt) waitingTxt = GetNode()->Get<eng::Text>();
  if (eng::Engine* e = eng::Engine::Current()) animationTask = e->Tasks().Start(Dots(this), this);
}

void WaitingAnimation::OnDisable() {
  if (eng::Engine* e = eng::Engine::Current()) e->Tasks().Stop(animationTask);
  animationTask = {};
}

}  // namespace qm
