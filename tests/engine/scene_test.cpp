// Scene graph: path search, lifecycle hooks, deferred destruction, scenes and lookups.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/components.h"
#include "engine/log.h"
#include "engine/node.h"

namespace {

using eng::Node;
using eng::World;

// Writes "<node>.<hook>" to a shared journal, so tests can check what ran and in what order.
struct Recorder : eng::Component {
  explicit Recorder(std::vector<std::string>& j) : journal(j) {}
  const char* Kind() const override { return "Recorder"; }
  void Note(const char* hook) { journal.push_back(GetNode()->Name() + "." + hook); }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { Note("Start"); }
  void Update(const eng::Time&) override {
    Note("Update");
    if (onUpdate) onUpdate();
  }
  void OnDestroy() override { Note("OnDestroy"); }
  std::vector<std::string>& journal;
  std::function<void()> onUpdate;
};

int Count(const std::vector<std::string>& j, const std::string& s) {
  return static_cast<int>(std::count(j.begin(), j.end(), s));
}

// UI
// +- Panel (inactive)
// |  +- Button
// +- Menu
//    +- Button
//    |  +- Label        (deep)
//    +- Label           (direct)
// Other
// +- Label
struct PathTree : ::testing::Test {
  World w;
  Node* ui = w.CreateNode("UI");
  Node* panel = w.CreateNode("Panel", ui);
  Node* panelButton = w.CreateNode("Button", panel);
  Node* menu = w.CreateNode("Menu", ui);
  Node* menuButton = w.CreateNode("Button", menu);
  Node* deepLabel = w.CreateNode("Label", menuButton);
  Node* directLabel = w.CreateNode("Label", menu);
  Node* other = w.CreateNode("Other");
  Node* otherLabel = w.CreateNode("Label", other);
  void SetUp() override { panel->SetActive(false); }
};

TEST_F(PathTree, PathFirstThenDepthFirst) {
  struct Case {
    Node* from;  // nullptr: the world's roots
    const char* path;
    Node* PathTree::*want;
  };
  const Case cases[] = {
      {nullptr, "UI/Panel/Button", &PathTree::panelButton},  // a path reaches inactive nodes
      {nullptr, "Button", &PathTree::panelButton},           // depth-first: the earlier child wins
      {nullptr, "Button/Label", &PathTree::deepLabel},       // first node with Button that has Label
      {nullptr, "Other/Label", &PathTree::otherLabel},       // a root path beats the search
      {nullptr, "Label", &PathTree::directLabel},            // Menu's direct child beats the deeper one
      {nullptr, "Menu/Label", &PathTree::directLabel},
      {nullptr, "Nothing", nullptr},
      {nullptr, "", nullptr},
  };
  for (const Case& c : cases) {
    Node* got = c.from ? c.from->Find(c.path) : w.Find(c.path);
    EXPECT_EQ(got, c.want ? this->*c.want : nullptr) << c.path;
  }
  EXPECT_EQ(menu->Find(""), menu);
  EXPECT_EQ(menu->Find("Label"), directLabel);
  EXPECT_EQ(menuButton->Find("Label"), deepLabel);
  EXPECT_EQ(deepLabel->Path(), "UI/Menu/Button/Label");
}

TEST_F(PathTree, DestroyedNodesLeaveTheSearchAtOnce) {
  directLabel->Destroy();
  EXPECT_EQ(w.Find("Label"), deepLabel);
  w.ProcessPending();
  EXPECT_EQ(menu->ChildCount(), 1u);
}

TEST(Node, SiblingOrderAndReparenting) {
  World w;
  Node* root = w.CreateNode("Root");
  Node* a = w.CreateNode("A", root);
  Node* b = w.CreateNode("B", root);
  Node* c = w.CreateNode("C", root);
  c->SetSiblingIndex(0);
  EXPECT_EQ(root->Child(0), c);
  EXPECT_EQ(a->SiblingIndex(), 1);
  a->SetAsLastSibling();
  EXPECT_EQ(root->Child(2), a);
  EXPECT_EQ(b->SiblingIndex(), 1);

  b->SetParent(nullptr);
  EXPECT_EQ(w.RootCount(), 2u);
  EXPECT_EQ(b->Parent(), nullptr);
  eng::LogCapture log;
  root->SetParent(c);  // under its own child: refused
  EXPECT_EQ(root->Parent(), nullptr);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "under itself"));
}

TEST(Lifecycle, HooksFollowActivityAndStartRunsOnce) {
  std::vector<std::string> j;
  World w;
  Node* parent = w.CreateNode("P");
  Node* child = w.CreateNode("C", parent);
  parent->Add<Recorder>(j);
  child->Add<Recorder>(j);
  EXPECT_EQ(j, (std::vector<std::string>{"P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable"}));

  eng::Time t;
  j.clear();
  w.Update(t);
  w.Update(t);
  EXPECT_EQ(j,
            (std::vector<std::string>{"P.Start", "P.Update", "C.Start", "C.Update", "P.Update", "C.Update"}));

  j.clear();
  parent->SetActive(false);
  w.Update(t);  // inactive nodes are skipped
  EXPECT_EQ(j, (std::vector<std::string>{"P.OnDisable", "C.OnDisable"}));
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_TRUE(child->ActiveSelf());

  j.clear();
  child->SetActive(false);
  parent->SetActive(true);  // the child stays off: its own flag is false
  EXPECT_EQ(j, (std::vector<std::string>{"P.OnEnable"}));
  j.clear();
  child->SetActive(true);
  w.Update(t);
  EXPECT_EQ(j, (std::vector<std::string>{"C.OnEnable", "P.Update", "C.Update"}));  // no second Start
}

TEST(Lifecycle, ComponentOnInactiveNodeWakesWhenFirstActivated) {
  std::vector<std::string> j;
  World w;
  Node* n = w.CreateNode("N");
  n->SetActive(false);
  n->Add<Recorder>(j);
  EXPECT_TRUE(j.empty());
  n->SetActive(true);
  EXPECT_EQ(j, (std::vector<std::string>{"N.Awake", "N.OnEnable"}));
}

TEST(Lifecycle, ThrowingHookIsLoggedAndTheFrameGoesOn) {
  std::vector<std::string> j;
  World w;
  auto* bad = w.CreateNode("Bad")->Add<Recorder>(j);
  bad->onUpdate = [] { throw std::runtime_error("boom"); };
  w.CreateNode("Good")->Add<Recorder>(j);
  eng::LogCapture log;
  w.Update(eng::Time{});
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "boom"));
  EXPECT_EQ(Count(j, "Good.Update"), 1);
}

TEST(Destroy, NotifiesEveryComponentOfTheSubtreeOnceAtTheEndOfTheFrame) {
  std::vector<std::string> j;
  World w;
  Node* root = w.CreateNode("Root");
  Node* a = w.CreateNode("A", root);
  Node* b = w.CreateNode("B", a);
  Node* off = w.CreateNode("Off", a);
  for (Node* n : {root, a, b, off}) n->Add<Recorder>(j);
  off->SetActive(false);
  j.clear();

  a->Destroy();
  b->Destroy();            // already queued with its parent
  EXPECT_TRUE(j.empty());  // deferred
  EXPECT_FALSE(b->ActiveInHierarchy());
  w.ProcessPending();
  EXPECT_EQ(Count(j, "A.OnDestroy"), 1);
  EXPECT_EQ(Count(j, "B.OnDestroy"), 1);
  EXPECT_EQ(Count(j, "Off.OnDestroy"), 1);  // inactive nodes hear it too
  EXPECT_EQ(Count(j, "Off.OnDisable"), 0);  // ... but were never enabled
  EXPECT_EQ(Count(j, "B.OnDisable"), 1);
  EXPECT_EQ(Count(j, "Root.OnDestroy"), 0);
  EXPECT_EQ(root->ChildCount(), 0u);
}

TEST(Destroy, IsSafeWhileUpdating) {
  std::vector<std::string> j;
  World w;
  Node* a = w.CreateNode("A");
  Node* b = w.CreateNode("B");
  a->Add<Recorder>(j)->onUpdate = [&] {
    w.DestroyImmediate(b);  // waits: b is on this frame's list
    w.DestroyImmediate(a);  // destroying itself
  };
  b->Add<Recorder>(j);
  w.Update(eng::Time{});
  EXPECT_EQ(Count(j, "B.Update"), 0);  // gone from the frame at once
  EXPECT_EQ(Count(j, "B.OnDestroy"), 0);
  w.ProcessPending();
  EXPECT_EQ(Count(j, "A.OnDestroy"), 1);
  EXPECT_EQ(Count(j, "B.OnDestroy"), 1);
  EXPECT_EQ(w.RootCount(), 0u);
}

TEST(Destroy, OnDestroyMayDestroyMore) {
  std::vector<std::string> j;
  World w;
  Node* a = w.CreateNode("A");
  Node* b = w.CreateNode("B");
  struct Chain : Recorder {
    using Recorder::Recorder;
    Node* next = nullptr;
    void OnDestroy() override {
      Recorder::OnDestroy();
      if (next) next->Destroy();
    }
  };
  a->Add<Chain>(j)->next = b;
  b->Add<Recorder>(j);
  a->Destroy();
  w.ProcessPending();
  EXPECT_EQ(Count(j, "B.OnDestroy"), 1);
  EXPECT_EQ(w.RootCount(), 0u);
}

TEST(Scenes, LoadKeepsPersistentRootsAndBuildsTheNewScene) {
  std::vector<std::string> j;
  World w;
  std::vector<std::string> loaded;
  w.sceneLoaded.Add([&](const std::string& s) { loaded.push_back(s); });
  w.RegisterScene("Menu", [&](World& world) { world.CreateNode("MenuRoot")->Add<Recorder>(j); });
  w.RegisterScene("Game", [&](World& world) { world.CreateNode("GameRoot")->Add<Recorder>(j); });
  Node* keep = w.CreateNode("Keep");
  w.CreateNode("KeepChild", keep)->SetPersistent(true);  // marks the root
  keep->Add<Recorder>(j);

  ASSERT_TRUE(w.LoadScene("Menu"));
  EXPECT_EQ(w.Find("MenuRoot"), nullptr);  // takes effect at the end of the frame
  w.ProcessPending();
  ASSERT_NE(w.Find("MenuRoot"), nullptr);
  EXPECT_TRUE(w.LoadScene("Game"));
  w.ProcessPending();
  EXPECT_EQ(w.Find("MenuRoot"), nullptr);
  EXPECT_NE(w.Find("GameRoot"), nullptr);
  EXPECT_NE(w.Find("Keep/KeepChild"), nullptr);
  EXPECT_EQ(Count(j, "MenuRoot.OnDestroy"), 1);
  EXPECT_EQ(Count(j, "Keep.OnDestroy"), 0);
  EXPECT_EQ(w.ActiveScene(), "Game");
  EXPECT_EQ(loaded, (std::vector<std::string>{"Menu", "Game"}));

  eng::LogCapture log;
  EXPECT_FALSE(w.LoadScene("Nowhere"));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "unknown scene: Nowhere"));
  w.ProcessPending();
  EXPECT_NE(w.Find("GameRoot"), nullptr);
}

TEST(Lookup, ByTagAndKindSkipInactiveNodesButFindHiddenOnes) {
  World w;
  Node* a = w.CreateNode("A");
  Node* b = w.CreateNode("B", a);
  Node* c = w.CreateNode("C");
  Node* h = w.CreateNode("H");
  for (Node* n : {a, b, c, h}) n->SetTag("Player");
  a->Add<eng::Image>();
  b->Add<eng::Image>();
  c->Add<eng::Text>();
  h->Add<eng::Image>();
  h->SetHidden(true);
  c->SetActive(false);

  EXPECT_EQ(w.FindWithTag("Player"), a);
  EXPECT_EQ(w.FindAllWithTag("Player").size(), 3u);  // a, b and the hidden h
  EXPECT_EQ(w.FindByKind("Image").size(), 3u);
  EXPECT_EQ(w.FindAll<eng::Text>().size(), 0u);
  EXPECT_EQ(w.FindAll<eng::Text>(true).size(), 1u);
  EXPECT_EQ(b->GetInParent<eng::Image>(), b->Get<eng::Image>());
  EXPECT_EQ(b->GetByKind("Image"), b->Get<eng::Image>());
}

TEST(Components, RemovalStopsHooksAndNotifies) {
  std::vector<std::string> j;
  World w;
  Node* n = w.CreateNode("N");
  auto* r = n->Add<Recorder>(j);
  j.clear();
  n->RemoveComponent(r);
  EXPECT_EQ(j, (std::vector<std::string>{"N.OnDisable", "N.OnDestroy"}));
  EXPECT_EQ(n->Get<Recorder>(), nullptr);
  w.Update(eng::Time{});
  EXPECT_EQ(Count(j, "N.Update"), 0);
  w.ProcessPending();
  EXPECT_TRUE(n->Components().empty());
}

}  // namespace
