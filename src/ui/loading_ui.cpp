// The loading screen's pace, tips and scene change, and the general scene change helper.
#include "ui/loading_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node_tweens.h"
#include "engine/random.h"
#include "platform/device.h"
#include "ui/form_gallery.h"
#include "ui/resource_manager.h"
#include "ui/ui_kinds.h"
#include "ui/ui_manager.h"
#include "ui/view_utils.h"

namespace qm {

const std::vector<std::string>& LoadingUI::TIPS() {
  static const std::vector<std::string> tips = {
      "Tips\uFF1AMatch two more distant tile to get a higher score.",
      "Tips\uFF1AUse shuffle button to rearrange tiles.",
      "Tips\uFF1AIn the Themes Pannel, you can close theimages you don\u2019t like.",
  };
  return tips;
}

namespace {
// A draw from 0 to top with both ends possible, in thousandths.
float Draw(float top) {
  return static_cast<float>(eng::Random::Shared().Range(0, 1001)) / 1000.0f * top;
}
}  // namespace

void LoadingUI::Awake() {
  StartLoad();
  ChangeTip();
  ViewUtils::SetText(loadingLabel, "", Device::Text(TextKey::Loading_UI));
  if (subtitleLabel)
    ViewUtils::SetText(subtitleLabel, "", Device::Localization().MenuText("LoadingSubtitle"));
}

void LoadingUI::StartLoad() {
  currentProgress = targetProgress = 0;
  OnProgress(0);
  if (eng::Engine* e = eng::Engine::Current()) e->Tasks().Start(Loading(), this);
}

void LoadingUI::ChangeTip() {
  ShowTip(static_cast<size_t>(eng::Random::Shared().Range(0, int(TIPS().size()))));
}

std::string LoadingUI::TipText(size_t index) {
  const auto& tips = TIPS();
  if (index >= tips.size()) return "";
  return Device::FixedText(tips[index], "LoadingTip" + std::to_string(index + 1));
}

void LoadingUI::ShowTip(size_t index) {
  if (tipsLabel) tipsLabel->text = TipText(index);
}

std::string LoadingUI::ProgressText(float p) {
  int percent = static_cast<int>(std::floor(std::max(0.0f, p) * 100.0f));
  return std::to_string(std::min(percent, 100)) + "%";
}

void LoadingUI::OnProgress(float p) {
  if (progressImg) progressImg->fillAmount = std::clamp(p, 0.0f, 1.0f);
  if (progressLabel) progressLabel->text = ProgressText(p);
  if (p >= 1 && sceneRequests_ == 0) {
    ++sceneRequests_;
    GetNode()->GetWorld().LoadScene(kNextScene);
  }
}

eng::Task LoadingUI::Loading() {
  eng::Log::Info("loading from " + std::to_string(currentProgress));
  while (currentProgress < 1) {
    float from = currentProgress;
    currentProgress += Draw(0.05f);
    float pause = Draw(0.2f);
    OnProgress(currentProgress);
    // The bar glides to the new value over the pause, so it moves smoothly between steps.
    if (eng::Engine* e = eng::Engine::Current(); e && progressImg && pause > 0 && currentProgress < 1) {
      progressImg->fillAmount = std::clamp(from, 0.0f, 1.0f);
      eng::DoFillAmount(e->Tweens(), *progressImg->GetNode(), std::min(currentProgress, 1.0f), pause);
    }
    co_await eng::WaitSeconds(pause);
  }
}

void LoadingUI::Update(const eng::Time& time) {
  tipsTime += static_cast<float>(time.DeltaTime());
  if (tipsTime >= TIPS_CHANGE_TIME) {
    tipsTime = 0;
    ChangeTip();
  }
}

void RegisterLoadingScene(eng::World& world) {
  RegisterUiKinds();
  // The loading screen with each of its tips, for the form gallery.
  for (size_t k = 0; k < LoadingUI::TIPS().size(); ++k)
    FormGallery::RegisterSample("Loading@tip" + std::to_string(k + 1), [k] {
      // The loading screen is a scene of its own, not a form: alone, as the player sees it.
      if (UIManager* ui = UIManager::GetInstance(); ui && ui->_CanvasTransform)
        ui->_CanvasTransform->SetActive(false);
      eng::Node* view = iResourceManager::Instantiate(LoadingUI::kTemplate);
      LoadingUI* loading = view ? view->GetWorld().FindFirst<LoadingUI>() : nullptr;
      if (loading) loading->ShowTip(k);
      return loading != nullptr;
    });
  world.RegisterScene("Loading", [](eng::World&) {
    if (!iResourceManager::Instantiate(LoadingUI::kTemplate))
      eng::Log::Error(std::string("loading screen missing: ") + LoadingUI::kTemplate);
  });
}

// ---- SceneManagerHelper ----

void SceneManagerHelper::Start() {
  GetNode()->SetPersistent(true);
}

void SceneManagerHelper::StartLoadScene(const std::string& name) {
  currentProgress = targetProgress = 0;
  sceneName = name;
  if (UIManager* m = UIManager::GetInstance()) m->ShowWaitingPanel("Loading\u2026\u2026", false, true);
  if (eng::Engine* e = eng::Engine::Current()) task_ = e->Tasks().Start(LoadScene(), this);
}

// Our scenes build in one step when they activate, so the background load is ready (0.9, as
// far as a held-back load goes) as soon as it starts; the smoothed value still runs its course.
eng::Task SceneManagerHelper::LoadScene() {
  eng::World& world = GetNode()->GetWorld();
  if (!world.HasScene(sceneName)) {
    eng::Log::Error("no scene named " + sceneName);
    if (UIManager* m = UIManager::GetInstance()) m->HideWaitingPanel(false);
    task_ = {};
    co_return;
  }
  const float loadProgress = 0.9f;
  while (currentProgress < 0.9f) {
    targetProgress = loadProgress;
    while (currentProgress < targetProgress) {
      currentProgress += 0.05f;
      co_await eng::NextFrame();
    }
  }
  targetProgress = 1;
  while (currentProgress < 1) {
    currentProgress += 0.01f;
    co_await eng::NextFrame();
  }
  world.LoadScene(sceneName);
  if (UIManager* m = UIManager::GetInstance()) m->HideWaitingPanel(false);
  task_ = {};
}

}  // namespace qm
