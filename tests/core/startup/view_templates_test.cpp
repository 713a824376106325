// Every shipped view template builds with the full component registry, every picture and font
// it names exists, and every entry of the template path index points at a template.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "core/json_extention.h"
#include "engine/components.h"
#include "engine/resources.h"
#include "engine/templates.h"
#include "pay/payment_ctrl_credit.h"
#include "screens/menu/menu_words.h"
#include "screens/menu/novice_guide_ui.h"
#include "support/harness.h"
#include "support/test_env.h"
#include "ui/ui_kinds.h"

namespace {

// Resource paths of every template under assets/Prefabs ("Prefabs/Demo/DemoUI").
std::vector<std::string> ShippedTemplates() {
  std::vector<std::string> out;
  std::filesystem::path root = qmtest::AssetsDir();
  for (const auto& e : std::filesystem::recursive_directory_iterator(root / "Prefabs")) {
    if (e.path().extension() != ".json") continue;
    std::string rel = std::filesystem::relative(e.path(), root).replace_extension("").generic_string();
    out.push_back(rel);
  }
  return out;
}

void ForEach(eng::Node* n, const std::function<void(eng::Node&)>& fn) {
  fn(*n);
  for (size_t i = 0; i < n->ChildCount(); ++i) ForEach(n->Child(i), fn);
}

TEST(ViewTemplates, EveryShippedTemplateBuildsAndItsResourcesExist) {
  qmtest::Harness h;
  qm::RegisterUiKinds();
  qm::RegisterGuideSteps();
  qm::RegisterMenuWords();
  qm::RegisterPayComponents();
  auto templates = ShippedTemplates();
  ASSERT_FALSE(templates.empty());
  for (const std::string& path : templates) {
    eng::LogCapture log;
    eng::Node* root = eng::ViewTemplates::Instantiate(h.World(), path);
    ASSERT_NE(root, nullptr) << path;
    ForEach(root, [&](eng::Node& n) {
      if (auto* img = n.Get<eng::Image>(); img && !img->sprite.empty()) {
        EXPECT_NE(eng::Resources::FindFile(img->sprite, eng::ResourceKind::Sprite), "")
            << path << ": " << n.Path();
      }
      if (auto* text = n.Get<eng::Text>()) {
        EXPECT_NE(eng::Resources::FindFile(text->font, eng::ResourceKind::Font), "")
            << path << ": " << n.Path();
      }
    });
    EXPECT_FALSE(log.Contains(eng::LogLevel::Error, "")) << path;
    root->Destroy();
    h.Frames(1);
  }
}

TEST(ViewTemplates, EveryPathIndexEntryNamesATemplate) {
  eng::Resources::SetRoot(qmtest::AssetsDir().string());
  auto text = eng::Resources::LoadText("Config/Index/PrefabPathJson");
  ASSERT_TRUE(text.has_value());
  auto index = qm::JsonExtention::Parse(*text);
  ASSERT_TRUE(index && index->is_object());
  for (auto it = index->begin(); it != index->end(); ++it) {
    ASSERT_TRUE(it.value().is_string()) << it.key();
    EXPECT_TRUE(eng::ViewTemplates::Exists(it.value().get<std::string>())) << it.key();
  }
}

}  // namespace
