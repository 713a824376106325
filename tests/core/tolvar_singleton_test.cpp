// Component singletons: creation on first use, first instance wins, survival across scene
// loads, the registry of persistent nodes; and the lifecycle/event forwarding components.
#include "core/tolvar_singleton.h"

#include <gtest/gtest.h>

#include "core/all_scene_task_runner.h"
#include "core/behaviour_delegate.h"
#include "engine/components.h"
#include "support/harness.h"

namespace {

class Keeper : public qm::TolvarSingleton<Keeper> {
 public:
  const char* Kind() const override { return "Keeper"; }
  int value = 0;
};

class PerScene : public qm::TolvarSceneSingleton<PerScene> {
 public:
  const char* Kind() const override { return "PerScene"; }
};

class SingletonTest : public ::testing::Test {
 protected:
  void SetUp() override { qm::AllSceneSingletonSet::DdolObjects().clear(); }
  qmtest::Harness h;
};

TEST_F(SingletonTest, FirstAccessCreatesOneHiddenPersistentNode) {
  Keeper* k = Keeper::Instance();
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(Keeper::Instance(), k);
  EXPECT_TRUE(k->GetNode()->Hidden());
  EXPECT_TRUE(k->GetNode()->Persistent());
  EXPECT_EQ(k->GetNode()->Name(), "Keeper");
  ASSERT_EQ(qm::AllSceneSingletonSet::DdolObjects().size(), 1u);
  EXPECT_EQ(qm::AllSceneSingletonSet::DdolObjects()[0], k->GetNode());
}

TEST_F(SingletonTest, SecondComponentDestroysItselfAndTheFirstSurvives) {
  Keeper* first = Keeper::Instance();
  first->value = 5;
  eng::Node* other = h.World().CreateNode("Other");
  other->Add<Keeper>();
  EXPECT_TRUE(other->IsDestroyed());
  h.Frames(1);                           // the duplicate's destruction clears the shared pointer ...
  EXPECT_EQ(Keeper::Instance(), first);  // ... and the search finds the survivor again
  EXPECT_EQ(Keeper::Instance()->value, 5);
  // The rejected duplicate was registered, then left the list when it was destroyed.
  EXPECT_EQ(qm::AllSceneSingletonSet::DdolObjects().size(), 1u);
}

TEST_F(SingletonTest, RunSingletonSurvivesSceneLoadsSceneSingletonDoesNot) {
  h.World().RegisterScene("A", [](eng::World& w) { w.CreateNode("a"); });
  h.World().RegisterScene("B", [](eng::World& w) { w.CreateNode("b"); });
  h.LoadScene("A");
  Keeper* k = Keeper::Instance();
  PerScene* s = PerScene::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->GetNode()->Hidden());
  EXPECT_EQ(s->GetNode()->Name(), "PerScene");
  h.LoadScene("B");
  EXPECT_EQ(Keeper::Instance(), k);
  EXPECT_FALSE(PerScene::HasInstance());
  EXPECT_NE(PerScene::Instance(), nullptr);  // a new one for the new scene
}

TEST_F(SingletonTest, DestroyAllRemovesEveryRegisteredNodeLastFirst) {
  Keeper::Instance();
  qm::AllSceneTaskRunner::Instance();
  std::vector<std::string> order, before;
  for (eng::Node* n : qm::AllSceneSingletonSet::DdolObjects()) before.push_back(n->Name());
  ASSERT_EQ(before.size(), 2u);
  ASSERT_NE(before[0], before[1]);
  for (eng::Node* n : qm::AllSceneSingletonSet::DdolObjects())
    n->Add<qm::BehaviourDelegate>()->RegisterWhenDestroyed(
        [&order, name = n->Name()] { order.push_back(name); });
  qm::AllSceneSingletonSet::DestroyAll();
  EXPECT_TRUE(qm::AllSceneSingletonSet::DdolObjects().empty());
  h.Frames(1);
  EXPECT_FALSE(Keeper::HasInstance());
  std::vector<std::string> registered;
  for (auto it = before.rbegin(); it != before.rend(); ++it) registered.push_back(*it);
  EXPECT_EQ(order, registered);
}

TEST(SingletonWithoutEngine, InstanceIsNullAndLogged) {
  {
    qmtest::Harness h;
    ASSERT_NE(Keeper::Instance(), nullptr);
  }  // the world that held it is gone: no dangling instance is handed out
  eng::LogCapture log;
  EXPECT_EQ(Keeper::Instance(), nullptr);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "no engine is running"));
}

TEST_F(SingletonTest, AllSceneTaskRunnerWaitsGameSecondsAndStops) {
  qm::AllSceneTaskRunner* r = qm::AllSceneTaskRunner::Instance();
  int ran = 0;
  r->WaitForAWhile([&] { ++ran; }, 1.0f);
  auto stopped = r->WaitForAWhile([&] { ran += 10; }, 1.0f);
  r->Stop(stopped);
  r->Stop({});
  h.Seconds(0.9);
  EXPECT_EQ(ran, 0);
  h.Seconds(0.2);
  EXPECT_EQ(ran, 1);
}

TEST_F(SingletonTest, BehaviourDelegateRunsEachMomentOnce) {
  eng::Node* n = h.World().CreateNode("view");
  n->SetActive(false);
  auto* d = n->Add<qm::BehaviourDelegate>();
  std::vector<std::string> seen;
  d->RegisterOnStart([&] { seen.push_back("start"); });
  d->RegisterWhenActivated([&] { seen.push_back("on"); });
  d->RegisterWhenDeactivated([&] { seen.push_back("off"); });
  d->RegisterWhenDestroyed([&] { seen.push_back("destroyed"); });
  n->SetActive(true);
  h.Frames(2);
  n->SetActive(false);
  n->SetActive(true);
  d->UnregisterWhenActivated();
  n->Destroy();
  h.Frames(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"on", "start", "off", "on", "off", "destroyed"}));
}

TEST_F(SingletonTest, EventTriggerListenerForwardsTapsWithItsNode) {
  h.World().RegisterScene("T", [](eng::World& w) {
    eng::Node* canvas = w.CreateNode("Canvas");
    canvas->Add<eng::Canvas>();
    eng::Node* n = w.CreateNode("Target", canvas);
    n->rect.sizeDelta = {400, 400};
    n->Add<eng::Image>();  // the raycast target
  });
  h.LoadScene("T");
  eng::Node* target = h.Find("Target");
  auto* l = qm::EventTriggerListener::Get(target);
  EXPECT_EQ(qm::EventTriggerListener::Get(target), l);
  std::vector<std::string> seen;
  l->onDown = [&](eng::Node* n) { seen.push_back("down:" + n->Name()); };
  l->onUp = [&](eng::Node* n) { seen.push_back("up:" + n->Name()); };
  l->onClick = [&](eng::Node* n) { seen.push_back("click:" + n->Name()); };
  h.Tap("Target");
  EXPECT_EQ(seen, (std::vector<std::string>{"down:Target", "up:Target", "click:Target"}));
}

}  // namespace
