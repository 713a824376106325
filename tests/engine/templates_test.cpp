// View templates and the resource cache: shipped templates build, bad ones are logged and
// leave nothing behind, game kinds can be registered, and every file is read once.
#include "engine/templates.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/components.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "support/harness.h"
#include "support/test_env.h"

namespace {

struct Templates : ::testing::Test {
  void SetUp() override { eng::Resources::SetRoot(qmtest::AssetsDir().string()); }
  void TearDown() override { eng::Resources::SetRoot(qmtest::AssetsDir().string()); }
  eng::World w;
  eng::LogCapture log;
};

TEST_F(Templates, DemoTemplateBuildsItsTreeAndComponents) {
  eng::Node* ui = eng::ViewTemplates::Instantiate(w, "Prefabs/Demo/DemoUI");
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(w.RootCount(), 1u);
  ASSERT_NE(ui->Get<eng::Canvas>(), nullptr);
  eng::Node* button = ui->Find("TapButton");
  ASSERT_NE(button, nullptr);
  EXPECT_NE(button->Get<eng::Button>(), nullptr);
  EXPECT_EQ(button->rect.sizeDelta, (eng::Vec2{600, 180}));
  EXPECT_EQ(button->rect.anchoredPosition, (eng::Vec2{0, -300}));
  EXPECT_EQ(ui->Find("TapButton/Label")->Get<eng::Text>()->text, "Tap me");
  EXPECT_EQ(ui->Find("Title")->Get<eng::Text>()->color, (eng::Color{255, 255, 255, 255}));
}

TEST_F(Templates, MalformedTemplatesAreLoggedAndLeaveNothingBehind) {
  struct Case {
    const char* json;
    const char* logged;
  };
  const Case cases[] = {
      {R"({"name": "A", "children": [ )", "not valid JSON"},
      {R"([1, 2])", "a node is not an object"},
      {R"({"name": "A", "children": [ {"components": []} ]})", "no \"name\""},
      {R"({"name": "A", "children": {}})", "\"children\" is not a list"},
      {R"({"name": "A", "components": [ {"type": "Sparkle"} ]})", "unknown component kind Sparkle"},
      {R"({"name": "A", "components": [ {"size": 3} ]})", "has no \"type\""},
      {R"({"name": "A", "components": [ {"type": "Text", "size": "big"} ]})", "\"size\" is not a number"},
      {R"({"name": "A", "components": [ {"type": "Image", "color": "red"} ]})", "not a colour"},
      {R"({"name": "A", "components": [ {"type": "Image", "imageType": "tiled"} ]})",
       "unknown value \"tiled\""},
      {R"({"name": "A", "rect": {"size": [1]}})", "not a pair of numbers"},
      // Integers wider than an int once wrapped silently (4294967299 became sorting order 3).
      {R"({"name": "A", "components": [ {"type": "Canvas", "sortingOrder": 4294967299} ]})",
       "\"sortingOrder\" is not an integer"},
      {R"({"name": "A", "components": [ {"type": "Animator", "parameters": {"s": -2147483649}} ]})",
       "holds a value that is not an integer"},
      {R"({"name": "A", "components": [ {"type": "ScrollView", "content": "Inner"} ]})",
       "\"Inner\" not found"},
  };
  eng::Node* parent = w.CreateNode("Parent");
  for (const Case& c : cases) {
    log.Clear();
    EXPECT_EQ(eng::ViewTemplates::InstantiateJson(w, c.json, parent, "case"), nullptr) << c.json;
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, c.logged)) << c.json;
    EXPECT_EQ(parent->ChildCount(), 0u) << c.json;
    EXPECT_EQ(w.RootCount(), 1u) << c.json;
  }
}

// Building is recursive: a damaged file nested without end must fail cleanly, not exhaust the stack.
TEST_F(Templates, NestingIsBounded) {
  auto nested = [](int depth) {
    std::string open, close;
    for (int k = 0; k < depth; ++k) {
      open += R"({"name": "N", "children": [)";
      close += "]}";
    }
    return open + R"({"name": "Leaf"})" + close;
  };
  struct Case {
    int depth;
    bool builds;
  };
  for (const Case& c : {Case{99, true}, Case{100, false}, Case{20000, false}}) {
    log.Clear();
    eng::Node* n = eng::ViewTemplates::InstantiateJson(w, nested(c.depth), nullptr, "deep");
    EXPECT_EQ(n != nullptr, c.builds) << c.depth;
    if (!c.builds) {
      EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "nodes nest deeper than 100")) << c.depth;
      EXPECT_EQ(w.RootCount(), 0u) << c.depth;
    }
    if (n) w.DestroyImmediate(n);
  }
}

TEST_F(Templates, DamagedCopiesOfARealTemplateNeverCrashOrLeaveHalfTrees) {
  std::string text = qmtest::ReadFile(qmtest::AssetsDir() / "Prefabs/Demo/DemoUI.json");
  ASSERT_FALSE(text.empty());
  eng::Random rng(42);
  for (int i = 0; i < 400; ++i) {
    std::string damaged = text;
    if (i % 2 == 0) {
      damaged.resize(rng.Range(0, static_cast<int>(text.size())));  // cut short
    } else {
      for (int k = 0; k < 3; ++k)  // a few bytes swapped for JSON punctuation
        damaged[rng.Range(0, static_cast<int>(text.size()))] = "{}[]\":,0"[rng.Range(0, 8)];
    }
    size_t roots = w.RootCount();
    eng::Node* n = eng::ViewTemplates::InstantiateJson(w, damaged, nullptr, "damaged");
    EXPECT_EQ(w.RootCount(), roots + (n ? 1 : 0));
    if (n) w.DestroyImmediate(n);
  }
}

TEST_F(Templates, HooksWaitUntilTheWholeTreeIsBuilt) {
  // A game kind that looks up its child in Awake, the way forms find their parts.
  struct Finder : eng::Component {
    const char* Kind() const override { return "Finder"; }
    void Awake() override { found = GetNode()->Find("Deep/Leaf") != nullptr; }
    bool found = false;
  };
  eng::ComponentRegistry::Register("Finder", [](eng::Node& n, const eng::Props&) { return n.Add<Finder>(); });
  eng::Node* n = eng::ViewTemplates::InstantiateJson(w, R"({"name": "Top", "components": [{"type": "Finder"}],
             "children": [{"name": "Deep", "active": false, "children": [{"name": "Leaf"}]}]})");
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(n->Get<Finder>()->found);
  EXPECT_NE(eng::ComponentRegistry::Create("Finder", *n->Find("Deep")), nullptr);  // by name, from code
  EXPECT_EQ(eng::ComponentRegistry::Create("Nope", *n), nullptr);
  EXPECT_FALSE(n->Find("Deep/Leaf")->ActiveInHierarchy());
}

TEST_F(Templates, MissesAreRememberedAndFilesReadOnce) {
  qmtest::TempDir dir;
  eng::Resources::SetRoot(dir.Path().string());
  EXPECT_EQ(eng::ViewTemplates::Instantiate(w, "Prefabs/Late"), nullptr);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "view template not found: Prefabs/Late"));
  EXPECT_EQ(eng::Resources::Text("Config/Value"), nullptr);

  qmtest::WriteFile(dir.Path() / "Prefabs/Late.json", R"({"name": "Late"})");
  qmtest::WriteFile(dir.Path() / "Config/Value.json", "1");
  EXPECT_EQ(eng::ViewTemplates::Instantiate(w, "Prefabs/Late"), nullptr);  // the miss is cached
  EXPECT_EQ(eng::Resources::Text("Config/Value"), nullptr);

  eng::Resources::ClearCache();
  EXPECT_NE(eng::ViewTemplates::Instantiate(w, "Prefabs/Late"), nullptr);
  ASSERT_NE(eng::Resources::Text("Config/Value"), nullptr);
  qmtest::WriteFile(dir.Path() / "Config/Value.json", "2");  // already loaded: not read again
  EXPECT_EQ(*eng::Resources::Text("Config/Value"), "1");

  EXPECT_FALSE(eng::Resources::LoadAudioClip("Sound/none").has_value());
  EXPECT_FALSE(eng::Resources::LoadSprite("../etc/passwd").has_value());
}

// A list view holds repeated child views: an entry naming a template builds it in place, with
// the entry's name and the rect fields it gives.
TEST_F(Templates, IncludedTemplatesBuildInPlaceWithTheEntrysOverrides) {
  qmtest::TempDir dir;
  eng::Resources::SetRoot(dir.Path().string());
  qmtest::WriteFile(dir.Path() / "Prefabs/Item.json",
                    R"({"name": "Item", "tag": "item", "rect": {"size": [200, 80], "pos": [5, 6]},
                        "children": [ {"name": "Label", "components": [ {"type": "Text", "text": "hi"} ]} ]})");
  qmtest::WriteFile(dir.Path() / "Prefabs/List.json",
                    R"({"name": "List", "children": [
                         {"name": "First", "template": "Prefabs/Item"},
                         {"name": "Second", "template": "Prefabs/Item", "active": false,
                          "rect": {"pos": [0, -100]}} ]})");
  qmtest::WriteFile(dir.Path() / "Prefabs/Loop.json",
                    R"({"name": "Loop", "children": [ {"name": "Again", "template": "Prefabs/Loop"} ]})");
  eng::Node* list = eng::ViewTemplates::Instantiate(w, "Prefabs/List");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->ChildCount(), 2u);
  eng::Node* first = list->Child(0);
  eng::Node* second = list->Child(1);
  EXPECT_EQ(first->Name(), "First");
  EXPECT_EQ(first->Tag(), "item");
  EXPECT_EQ(first->rect.anchoredPosition, (eng::Vec2{5, 6}));
  EXPECT_EQ(second->rect.anchoredPosition, (eng::Vec2{0, -100}));
  EXPECT_EQ(second->rect.sizeDelta, (eng::Vec2{200, 80}));  // kept from the included template
  EXPECT_FALSE(second->ActiveSelf());
  EXPECT_EQ(list->Find("Second/Label")->Get<eng::Text>()->text, "hi");

  struct Case {
    const char* json;
    const char* logged;
  };
  const Case cases[] = {
      {R"({"name": "A", "children": [ {"name": "B", "template": "Prefabs/None"} ]})",
       "included template Prefabs/None is missing"},
      {R"({"name": "A", "children": [ {"name": "B", "template": 3} ]})", "\"template\" is not a path"},
      {R"({"name": "A", "children": [ {"name": "B", "template": "Prefabs/Item", "children": []} ]})",
       "takes no children or components"},
      {R"({"name": "A", "children": [ {"name": "B", "template": "Prefabs/Loop"} ]})",
       "nodes nest deeper than 100"},
  };
  for (const Case& c : cases) {
    log.Clear();
    size_t roots = w.RootCount();
    EXPECT_EQ(eng::ViewTemplates::InstantiateJson(w, c.json, nullptr, "case"), nullptr) << c.json;
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, c.logged)) << c.json;
    EXPECT_EQ(w.RootCount(), roots) << c.json;
  }
}

TEST_F(Templates, ACanvasLinksItsCameraByPathOrTag) {
  eng::Node* cam = eng::ViewTemplates::InstantiateJson(
      w, R"({"name": "Cam", "tag": "_MainCam", "components": [ {"type": "Camera", "depth": 7} ]})");
  ASSERT_NE(cam, nullptr);
  eng::Node* own = eng::ViewTemplates::InstantiateJson(
      w, R"({"name": "C", "children": [ {"name": "Eye", "components": [ {"type": "Camera", "depth": 3} ]} ],
            "components": [ {"type": "Canvas", "camera": "Eye"} ]})");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->Get<eng::Canvas>()->camera, own->Find("Eye")->Get<eng::Camera>());
  eng::Node* tagged = eng::ViewTemplates::InstantiateJson(
      w, R"({"name": "D", "components": [ {"type": "Canvas", "camera": "#_MainCam"} ]})");
  ASSERT_NE(tagged, nullptr);
  EXPECT_EQ(tagged->Get<eng::Canvas>()->camera, cam->Get<eng::Camera>());
  EXPECT_EQ(eng::ViewTemplates::InstantiateJson(
                w, R"({"name": "E", "components": [ {"type": "Canvas", "camera": "#_Nobody"} ]})"),
            nullptr);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "canvas camera \"#_Nobody\" not found"));
}

TEST(Sprites, SizeComesFromTheRendererAndSetsTheNativeSize) {
  qmtest::Harness h;  // its engine hands the null renderer to the store
  auto sprite = eng::Resources::LoadSprite("Images/Themes/fruit/img_fruit_1");
  ASSERT_TRUE(sprite.has_value());
  EXPECT_EQ(sprite->size, (eng::Vec2{128, 128}));
  eng::Node* n = eng::ViewTemplates::InstantiateJson(h.World(), R"({"name": "Fruit", "components": [
        {"type": "Image", "sprite": "Images/Themes/fruit/img_fruit_1", "nativeSize": true}]})");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->rect.sizeDelta, (eng::Vec2{128, 128}));
}

}  // namespace
