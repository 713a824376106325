// Resources through the cache and the path indexes, and the view helpers.
#include <stdexcept>

#include "engine/templates.h"
#include "ui/view_utils.h"
#include "ui_fixture.h"

namespace {

using qm::IndexManager;
using qm::iResourceManager;
using qm::ViewUtils;
using Resources = qmtest::UiFixture;

TEST_F(Resources, EachPathLoadsOnceAndAMissStaysAMiss) {
  eng::LogCapture log;
  auto a = iResourceManager::Load("Config/Index/SpriteIndex", iResourceManager::kText);
  auto b = iResourceManager::Load("Config/Index/SpriteIndex", iResourceManager::kText);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(iResourceManager::Load("Config/Index/SpriteIndex", iResourceManager::kSprite), nullptr);

  EXPECT_EQ(iResourceManager::Load("Config/Late", iResourceManager::kText), nullptr);
  qmtest::WriteFile(dir.Path() / "Config/Late.json", "{}");
  EXPECT_EQ(iResourceManager::Load("Config/Late", iResourceManager::kText), nullptr);

  // A component kind loads the template whose top node carries it.
  EXPECT_NE(iResourceManager::Load("Prefabs/UIBase/WaitingPanel", "WaitingPanel"), nullptr);
  EXPECT_EQ(iResourceManager::Load("Prefabs/Test/Other", "Canvas"), nullptr);
  size_t cached = iResourceManager::CacheSize();
  EXPECT_EQ(iResourceManager::Load("Prefabs/Test/Page", "Sparkle"), nullptr);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Can not find type:Sparkle"));
  EXPECT_EQ(iResourceManager::CacheSize(), cached);  // nothing cached for an unknown kind
  EXPECT_TRUE(log.Entries().size() == 1) << "a missing resource is not logged";
}

TEST_F(Resources, PathIndexNames) {
  eng::LogCapture log;
  struct Case {
    const char* name;
    const char* path;
    const char* logged;
  };
  const Case cases[] = {
      {"Dialog", "Prefabs/Test/Dialog", nullptr},
      {"Prefabs/Any/Thing", "Prefabs/Any/Thing", nullptr},  // already a path: the index is not asked
      {"Some\\Thing", "Some\\Thing", nullptr},
      {"Missing", "", "The jsondata dont have key:Missing"},
      {"Broken", "7", "The jsondata is not string:Broken"},
      {"", "", nullptr},
  };
  for (const Case& c : cases) {
    log.Clear();
    EXPECT_EQ(IndexManager::Instance().getPrefabPath(c.name), c.path) << c.name;
    if (c.logged)
      EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, c.logged)) << c.name;
    else
      EXPECT_TRUE(log.Entries().empty()) << c.name;
  }
}

TEST_F(Resources, PicturesComeThroughTheSpriteIndexOrFromImages) {
  eng::LogCapture log;
  auto indexed = iResourceManager::LoadSprite("img_fruit_2");
  ASSERT_TRUE(indexed.has_value());
  EXPECT_EQ(indexed->path, "Images/Themes/fruit/img_fruit_2");
  EXPECT_EQ(indexed->path, IndexManager::Instance().getSpritePath("img_fruit_2"));
  auto loose = iResourceManager::LoadSprite("loose_pic");
  ASSERT_TRUE(loose.has_value());
  EXPECT_EQ(loose->path, "Images/loose_pic");
  EXPECT_FALSE(iResourceManager::LoadSprite("no_such_pic").has_value());
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_FALSE(iResourceManager::LoadSprite("").has_value());
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "cant find sprite:"));
}

struct Views : qmtest::UiFixture {
  eng::Node* Tree() {
    return eng::ViewTemplates::InstantiateJson(h->World(), R"({"name": "Root", "children": [
      {"name": "A", "children": [ {"name": "Deep", "children": [ {"name": "Label",
          "components": [ {"type": "Text", "text": "under A"} ]} ]} ]},
      {"name": "B", "active": false, "children": [ {"name": "Label"} ]},
      {"name": "Label", "components": [ {"type": "Text", "text": "direct"} ]},
      {"name": "Btn", "rect": {"size": [300, 300]}, "components": [ {"type": "Image"}, {"type": "Button"} ]} ]})");
  }
};

TEST_F(Views, TheChildSearchTriesThePathFirstThenEachChildInTurn) {
  eng::Node* root = Tree();
  ASSERT_NE(root, nullptr);
  struct Case {
    const char* name;
    const char* found;  // path from the root, "" for the root, nullptr for nothing
  };
  const Case cases[] = {
      {"", ""},
      {"Label", "Label"},              // a direct child beats deeper ones
      {"Deep/Label", "A/Deep/Label"},  // the first node with a child Deep holding Label
      {"B/Label", "B/Label"},          // inactive nodes count
      {"Nope", nullptr},
  };
  for (const Case& c : cases) {
    eng::Node* n = qm::TolvarHelper::FindTheChild(root, c.name);
    if (!c.found) {
      EXPECT_EQ(n, nullptr) << c.name;
    } else {
      ASSERT_NE(n, nullptr) << c.name;
      EXPECT_EQ(n, *c.found ? root->Find(c.found) : root) << c.name;
    }
  }
  // Without a direct child of the name, the one under the earlier child wins.
  root->Find("Label")->Destroy();
  h->Frames(1);
  EXPECT_EQ(qm::ObjectExtentions::FindAChild<eng::Text>(root, "Label")->text, "under A");
  EXPECT_EQ(qm::TolvarHelper::FindTheChild(nullptr, "Label"), nullptr);
}

TEST_F(Views, ButtonClicksAreReplacedAndAThrowingActionIsLogged) {
  eng::Node* root = Tree();
  h->Frames(1);
  int first = 0, second = 0, thrown = 0;
  ViewUtils::AddButtonClick(root, "Btn", [&] { ++first; });
  ViewUtils::AddButtonClick(root, "Btn", [&] { ++second; });
  EXPECT_TRUE(h->Tap("Root/Btn"));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  eng::LogCapture log;
  ViewUtils::AddButtonClick(root->Find("Btn"), "", [&] {
    ++thrown;
    throw std::runtime_error("boom");
  });
  EXPECT_TRUE(h->Tap("Root/Btn"));
  EXPECT_TRUE(h->Tap("Root/Btn"));
  EXPECT_EQ(thrown, 2);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "boom"));
  EXPECT_EQ(ViewUtils::AddButtonClick(root, "Label", [] {}), nullptr);  // no button there
}

TEST_F(Views, SettersActOnTheFoundNodeAndIgnoreMissingOnes) {
  eng::Node* root = Tree();
  ViewUtils::SetText(root, "Label", "hello");
  EXPECT_EQ(root->Find("Label")->Get<eng::Text>()->text, "hello");
  ViewUtils::SetTextColor(root, "Label", 1, 0, 0, 1);
  EXPECT_EQ(root->Find("Label")->Get<eng::Text>()->color, (eng::Color{255, 0, 0, 255}));
  ViewUtils::SetActive(root, "A", false);
  EXPECT_FALSE(root->Find("A")->ActiveSelf());
  ViewUtils::SetImage(root, "Btn", "img_fruit_3");
  EXPECT_EQ(root->Find("Btn")->Get<eng::Image>()->sprite, "Images/Themes/fruit/img_fruit_3");
  ViewUtils::SetImage(root, "Btn", "no_such_pic");
  EXPECT_EQ(root->Find("Btn")->Get<eng::Image>()->sprite, "");
  ViewUtils::SetText(root, "Missing", "x");  // nothing happens
  ViewUtils::SetText(nullptr, "Label", "x");

  eng::Node* dialog = ViewUtils::CreatePrefabAndSetParent(root, "Dialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Parent(), root);
  EXPECT_EQ(ViewUtils::CreatePrefab("Prefabs/Test/Panel")->Name(), "Panel");
  EXPECT_EQ(ViewUtils::CreatePrefab("Prefabs/Test/None"), nullptr);

  eng::Node* child = h->World().CreateNode("Loose");
  child->SetLocalPosition({5, 6, 7});
  child->rect.scale = {2, 2, 2};
  qm::TolvarHelper::AddChildToParent(root, child);
  EXPECT_EQ(child->Parent(), root);
  EXPECT_EQ(child->LocalPosition(), (eng::Vec3{0, 0, 0}));
  EXPECT_EQ(child->rect.scale, (eng::Vec3{1, 1, 1}));
  auto* added = qm::ObjectExtentions::AddComponent<eng::Image>(child);
  EXPECT_EQ(qm::ObjectExtentions::AddComponent<eng::Image>(child), added);
  EXPECT_EQ(qm::ObjectExtentions::AddComponent<eng::Image>(static_cast<eng::Node*>(nullptr)), nullptr);
}

TEST(Stacks, PopAndPeekOnAnEmptyListGiveNothing) {
  std::vector<std::shared_ptr<int>> list;
  EXPECT_EQ(qm::ObjectExtentions::Pop(list), nullptr);
  EXPECT_EQ(qm::ObjectExtentions::Peek(list), nullptr);
  EXPECT_TRUE(list.empty());
  qm::ObjectExtentions::Push(list, std::make_shared<int>(1));
  qm::ObjectExtentions::Push(list, std::make_shared<int>(2));
  EXPECT_EQ(*qm::ObjectExtentions::Peek(list), 2);
  EXPECT_EQ(*qm::ObjectExtentions::Pop(list), 2);
  EXPECT_EQ(list.size(), 1u);
  std::string id = ViewUtils::GenerateUUID();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
}

}  // namespace
