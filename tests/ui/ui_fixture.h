// A headless engine with the form manager on a small resource store: the framework's own
// templates and a few test forms (a page, a dialog, a fixed panel) named in the path index.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/message_center.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "support/harness.h"
#include "support/test_env.h"
#include "ui/resource_manager.h"
#include "ui/ui_base.h"
#include "ui/ui_kinds.h"
#include "ui/ui_manager.h"
#include "ui/ui_mask_mgr.h"

namespace qmtest {

class TestForm : public qm::UIBase {
 public:
  static std::shared_ptr<TestForm> Make(qm::UIFormsType type = qm::UIFormsType::PopUp,
                                        qm::UIFormsShowMode mode = qm::UIFormsShowMode::PopUp) {
    auto f = std::make_shared<TestForm>();
    f->CurrentUIType().UIForms_Type = type;
    f->CurrentUIType().UIForms_ShowMode = mode;
    return f;
  }
  static std::shared_ptr<TestForm> Page() {
    return Make(qm::UIFormsType::Normal, qm::UIFormsShowMode::Normal);
  }
  int updates = 0, destroyedRoots = 0;
  // The screens' rebuild-on-redisplay shape: a redisplay makes a fresh view.
  std::string rebuildAs;
  void Redisplay() override {
    if (rebuildAs.empty()) return UIBase::Redisplay();
    CreateAndAttachRoot(rebuildAs);
  }
  void Update() override { ++updates; }
  void OnDestroyRoot() override {
    ++destroyedRoots;
    UIBase::OnDestroyRoot();
  }
};

struct UiFixture : ::testing::Test {
  void SetUp() override {
    namespace fs = std::filesystem;
    fs::create_directories(dir.Path() / "Prefabs");
    fs::create_directories(dir.Path() / "Config");
    fs::copy(AssetsDir() / "Prefabs/UIBase", dir.Path() / "Prefabs/UIBase", fs::copy_options::recursive);
    fs::copy(AssetsDir() / "Config/Index", dir.Path() / "Config/Index", fs::copy_options::recursive);
    fs::create_directories(dir.Path() / "Images/Themes");
    fs::copy(AssetsDir() / "Images/Themes/fruit/img_fruit_1.png", dir.Path() / "Images/loose_pic.png");
    fs::copy(AssetsDir() / "Images/Themes/fruit", dir.Path() / "Images/Themes/fruit");
    auto page = [](const char* name) {
      return std::string(R"({"name": ")") + name +
             R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                "components": [ {"type": "Image", "color": "#336699FF"} ],
                "children": [ {"name": "CloseButton", "rect": {"size": [200, 100]},
                               "components": [ {"type": "Image"}, {"type": "Button"} ]} ]})";
    };
    WriteFile(dir.Path() / "Prefabs/Test/Page.json", page("Page"));
    WriteFile(dir.Path() / "Prefabs/Test/Dialog.json", page("Dialog"));
    WriteFile(dir.Path() / "Prefabs/Test/Panel.json", page("Panel"));
    WriteFile(dir.Path() / "Config/Index/PrefabPathJson.json", R"({
      "MainUI": "Prefabs/Test/Page", "GameUI": "Prefabs/Test/Page", "OtherUI": "Prefabs/Test/Page",
      "Dialog": "Prefabs/Test/Dialog", "Other": "Prefabs/Test/Dialog", "Panel": "Prefabs/Test/Panel",
      "BackImage": "Prefabs/UIBase/BackImage", "Broken": 7 })");
    h = std::make_unique<Harness>();
    UseStore(dir.Path());
    ui = qm::UIManager::GetInstance();
    ASSERT_NE(ui, nullptr);
  }
  void TearDown() override {
    h.reset();
    qm::UIManager::LobbyCreator() = nullptr;
    qm::MessageCenter::RemoveAllMsgListener();
    UseStore(AssetsDir());
  }
  static void UseStore(const std::filesystem::path& root) {
    eng::Resources::SetRoot(root.string());
    qm::IndexManager::Destory();
    qm::RegisterUiKinds();
  }
  eng::Camera* Camera() const { return ui->uiCamera; }
  eng::Node* PopMask() const { return qm::UIMaskMgr::GetInstance()->PopLayerMask(); }
  static int Order(const qm::UIBase& f) { return f.root->Get<eng::Canvas>()->sortingOrder; }

  TempDir dir;
  std::unique_ptr<Harness> h;
  qm::UIManager* ui = nullptr;
};

}  // namespace qmtest
