// The first scene: the loading screen fills its bar at a randomised pace, shows a tip that
// changes every two seconds and, when full, loads the scene "Game". SceneManagerHelper changes
// scenes behind the waiting panel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/tolvar_singleton.h"
#include "engine/components.h"
#include "engine/tasks.h"

namespace qm {

class LoadingUI : public eng::Component {
 public:
  static constexpr const char* kTemplate = "Prefabs/UIBase/LoadingScene";
  static constexpr const char* kNextScene = "Game";
  static constexpr float TIPS_CHANGE_TIME = 2.0f;
  static const std::vector<std::string>& TIPS();

  const char* Kind() const override { return "LoadingUI"; }

  eng::Text* progressLabel = nullptr;
  eng::Node* loadingLabel = nullptr;
  eng::Node* subtitleLabel = nullptr;  // the line under the title, in the player's language
  eng::Text* tipsLabel = nullptr;
  eng::Image* progressImg = nullptr;
  float currentProgress = 0;
  float targetProgress = 0;
  float tipsTime = 0;

  void StartLoad();
  void ChangeTip();
  // Tip number index (from 0) in the player's language: the fixed English tip, or the word
  // table's "LoadingTip1".. in the other languages.
  static std::string TipText(size_t index);
  void ShowTip(size_t index);
  void OnProgress(float p);
  // The percentage the label shows for a progress value.
  static std::string ProgressText(float p);
  // How many times the next scene was asked for (once, in a sound run).
  int SceneRequests() const { return sceneRequests_; }

  void Awake() override;
  void Update(const eng::Time& time) override;

 private:
  eng::Task Loading();
  int sceneRequests_ = 0;
};

// Registers the scene "Loading": the loading screen's template.
void RegisterLoadingScene(eng::World& world);

class SceneManagerHelper : public TolvarSceneSingleton<SceneManagerHelper> {
 public:
  const char* Kind() const override { return "SceneManagerHelper"; }
  float currentProgress = 0;
  float targetProgress = 0;
  std::string sceneName;

  void StartLoadScene(const std::string& name);
  bool Loading() const { return static_cast<bool>(task_); }

  void Start() override;

 private:
  eng::Task LoadScene();
  eng::TaskHandle task_;
};

}  // namespace qm
