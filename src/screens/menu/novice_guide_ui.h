// The tutorial (a step-by-step demonstration driven by the animator's "State"), the page that
// explains the props, and the general confirm dialog.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/components.h"
#include "engine/tasks.h"
#include "ui/ui_base.h"

namespace qm {

class NoviceGuideUI : public UIBase {
 public:
  static std::shared_ptr<NoviceGuideUI> Create();
  // The tutorial again, asked for from the help page: the record's tutorial flag is left as it is.
  static std::shared_ptr<NoviceGuideUI> Replay();
  std::string GetTypeName() const override { return "NoviceGuideUI"; }

  int32_t state = 0;
  eng::Animator* ani = nullptr;
  bool replay = false;

  void Init();
  void Redisplay() override;
  void Attach();
  void OnClickStepBtn();
  void OnClickOKBtn();
  void OnDestroyRoot() override;
};

// The tutorial's animation, in its template beside the Animator: each rise of "State" plays
// the next beat. Odd states pick the first tile of the step on show; even ones draw its link,
// clear the pair and bring on the next step; after the third link the fourth step shows a link
// of three turns crossed out. Steps are "Step1".."Step4" with tiles "Item<n>" (a "Select"
// child lights a picked tile) and a "Path" of segments.
class GuideSteps : public eng::Component {
 public:
  static constexpr int kSteps = 4;
  const char* Kind() const override { return "GuideSteps"; }

  // The step on show (1..4).
  int CurrentStep() const { return step_; }
  void Start() override;
  void OnDestroy() override;

 private:
  void OnState(int state);
  eng::Task Advance(int step);
  void ShowStep(int step);
  std::vector<std::string> TappableTiles(int step) const;
  eng::Animator* animator_ = nullptr;
  int listener_ = 0;
  int step_ = 1;
  eng::TaskHandle task_;
};

// Adds "GuideSteps" to the template kinds.
void RegisterGuideSteps();

class IntroductionUI : public UIBase {
 public:
  static std::shared_ptr<IntroductionUI> Create();
  std::string GetTypeName() const override { return "IntroductionUI"; }
  void Init();
  void Redisplay() override;
  void Attach();
  void Refresh() {}
  // Closes the page and shows the tutorial again (from the menu; over a level the button is
  // hidden, since the tutorial would take the level's place).
  void OnClickReplayBtn();
};

class ConfirmDialogUI : public UIBase {
 public:
  static std::shared_ptr<ConfirmDialogUI> Create();
  std::string GetTypeName() const override { return "ConfirmDialogUI"; }

  std::function<void(bool)> callBack;

  void Init();
  ConfirmDialogUI& SetCallBack(std::function<void(bool)> cb);
  ConfirmDialogUI& SetContent(const std::string& msg);
  ConfirmDialogUI& SetTitle(const std::string& msg);
  void onClickBtnClose();
  void onClickBtnConfirm();

 private:
  void Answer(bool yes);
};

}  // namespace qm
