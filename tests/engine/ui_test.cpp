// Canvas layout, drawing order, hit-testing and input routing, through the headless harness.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/components.h"
#include "engine/compositor.h"
#include "engine/node_tweens.h"
#include "support/harness.h"

namespace {

using eng::Node;
using eng::RectF;
using eng::Vec2;

Node* Box(eng::World& w, const char* name, Node* parent, Vec2 pos, Vec2 size, const char* sprite = nullptr) {
  Node* n = w.CreateNode(name, parent);
  n->rect.anchoredPosition = pos;
  n->rect.sizeDelta = size;
  if (sprite) n->Add<eng::Image>()->sprite = sprite;
  return n;
}

Node* CanvasRoot(eng::World& w, const char* name, int order) {
  Node* n = w.CreateNode(name);
  n->Add<eng::Canvas>()->sortingOrder = order;
  return n;
}

std::vector<std::string> Sprites(const eng::DrawList& list) {
  std::vector<std::string> out;
  for (auto& c : list.commands)
    if (auto* d = std::get_if<eng::DrawImage>(&c))
      out.push_back(d->sprite);
    else if (std::holds_alternative<eng::PushClip>(c))
      out.push_back("push");
    else if (std::holds_alternative<eng::PopClip>(c))
      out.push_back("pop");
  return out;
}

eng::InputEvent Ev(eng::InputEvent::Type type, float x = 0, float y = 0, float wheel = 0) {
  eng::InputEvent e;
  e.type = type;
  e.x = x;
  e.y = y;
  e.wheelY = wheel;
  return e;
}

std::vector<std::string> Names(const std::vector<Node*>& nodes) {
  std::vector<std::string> out;
  for (Node* n : nodes) out.push_back(n->Name());
  return out;
}

TEST(Layout, CanvasScalesTheDesignAreaToTheWindow) {
  struct Case {
    Vec2 window;
    float scale, designHeight;
    RectF area;
  };
  const Case cases[] = {
      {{1080, 1920}, 1, 1920, {0, 0, 1080, 1920}},
      {{540, 960}, 0.5f, 1920, {0, 0, 540, 960}},
      {{1080, 2100}, 1, 2100, {0, 0, 1080, 2100}},                // taller phones: more design height
      {{1080, 2400}, 1, 2160, {0, 120, 1080, 2160}},              // beyond 2160: bands above and below
      {{1920, 1080}, 0.5625f, 1920, {656.25f, 0, 607.5f, 1080}},  // wider: fit the height
  };
  for (const Case& c : cases) {
    auto s = eng::Compositor::Scaling(c.window);
    EXPECT_FLOAT_EQ(s.scale, c.scale) << c.window.x << "x" << c.window.y;
    EXPECT_FLOAT_EQ(s.designHeight, c.designHeight);
    EXPECT_EQ(s.area, c.area) << c.window.x << "x" << c.window.y;
  }
}

TEST(Layout, AMatchWidthCanvasSpansTheWindow) {
  qmtest::Harness h({1536, 2048});
  Node* canvas = CanvasRoot(h.World(), "Canvas", 0);
  canvas->Get<eng::Canvas>()->scale = eng::Canvas::Scale::MatchWidth;
  Node* fill = h.World().CreateNode("Fill", canvas);
  fill->rect.anchorMin = {0, 0};
  fill->rect.anchorMax = {1, 1};
  fill->rect.sizeDelta = {0, 0};
  Node* area = Box(h.World(), "Area", canvas, {0, 0}, {1080, 1920});
  area->rect.scale = {0.75f, 0.75f, 1};  // what a safe-area fitter does on a 3:4 screen
  h.Engine().Layout();
  EXPECT_EQ(canvas->ScreenRect(), (RectF{0, 0, 1536, 2048}));
  EXPECT_FLOAT_EQ(fill->ScreenRect().h / canvas->UnitScale().y, 1440);  // canvas units high
  EXPECT_EQ(area->ScreenRect(), (RectF{192, 0, 1152, 2048}));
}

TEST(Layout, RectanglesFollowAnchorsPivotSizeAndScale) {
  qmtest::Harness h({540, 960});
  auto& w = h.World();
  Node* canvas = CanvasRoot(w, "Canvas", 0);
  Node* centred = Box(w, "Centred", canvas, {100, 200}, {200, 100});
  Node* stretched = w.CreateNode("Stretched", canvas);
  stretched->rect.anchorMin = {0, 0};
  stretched->rect.anchorMax = {1, 1};
  stretched->rect.sizeDelta = {-40, -40};
  Node* corner = Box(w, "Corner", stretched, {0, 0}, {100, 100});
  corner->rect.anchorMin = corner->rect.anchorMax = {0, 1};  // top-left
  corner->rect.pivot = {0, 1};
  corner->rect.scale = {2, 2, 1};
  h.Engine().Layout();

  // Design 1080x1920 at half scale; y up in units, y down on screen.
  EXPECT_EQ(centred->ScreenRect(), (RectF{270 + 50 - 50, 480 - 100 - 25, 100, 50}));
  EXPECT_EQ(stretched->ScreenRect(), (RectF{10, 10, 520, 940}));
  EXPECT_EQ(corner->ScreenRect(), (RectF{10, 10, 100, 100}));
}

// Canvas A (order 5): a, child a2; canvas B (order 1): b, with a masked child canvas C
// (override, order 10): c. All overlap at the centre.
struct Layers : ::testing::Test {
  qmtest::Harness h{{540, 960}};
  eng::World& w = h.World();
  Node* a = CanvasRoot(w, "A", 5);
  Node* aImg = Box(w, "a", a, {0, 0}, {400, 400}, "a");
  Node* a2 = Box(w, "a2", aImg, {0, 0}, {300, 300}, "a2");
  Node* b = CanvasRoot(w, "B", 1);
  Node* bImg = Box(w, "b", b, {0, 0}, {600, 600}, "b");
  Node* c = Box(w, "C", bImg, {0, 0}, {200, 200});
  Node* cImg = Box(w, "c", c, {0, 0}, {200, 200}, "c");
  void SetUp() override {
    bImg->Add<eng::Mask>();
    auto* cc = c->Add<eng::Canvas>();
    cc->overrideSorting = true;
    cc->sortingOrder = 10;
  }
  std::vector<std::string> Under() { return Names(h.Engine().RaycastAll({270, 480})); }
};

TEST_F(Layers, DrawOrderIsSortingOrderThenHierarchyWithClipsCarriedIntoNestedCanvases) {
  h.Frames(1);
  EXPECT_EQ(Sprites(h.LastFrame()),
            (std::vector<std::string>{"b", "push", "pop", "a", "a2", "push", "c", "pop"}));
  EXPECT_EQ(h.Sorting("C/c"), 10);
  EXPECT_EQ(h.Sorting("a2"), 5);
}

TEST_F(Layers, RaycastOrderMatchesDrawOrder) {
  EXPECT_EQ(Under(), (std::vector<std::string>{"c", "a2", "a", "b"}));
  a->Get<eng::Canvas>()->sortingOrder = 20;
  EXPECT_EQ(Under(), (std::vector<std::string>{"a2", "a", "c", "b"}));
}

TEST_F(Layers, ANodeWithSeveralTargetsIsListedOnce) {
  auto* t = cImg->Add<eng::Text>();
  t->raycastTarget = true;
  EXPECT_EQ(Under(), (std::vector<std::string>{"c", "a2", "a", "b"}));
}

TEST_F(Layers, InactiveNodesNonBlockingGroupsAndMasksAreNotHit) {
  cImg->SetActive(false);
  aImg->Add<eng::CanvasGroup>()->blocksRaycasts = false;
  EXPECT_EQ(Under(), (std::vector<std::string>{"b"}));
  cImg->SetActive(true);
  cImg->rect.anchoredPosition = {300, 0};  // moved outside b's mask: clipped away for the pointer
  h.Engine().Layout();
  EXPECT_EQ(Names(h.Engine().RaycastAll({410, 480})), (std::vector<std::string>{"c", "b"}));
  EXPECT_TRUE(Names(h.Engine().RaycastAll({430, 480})).empty());  // c is there, outside b's mask
}

TEST(Draw, OpacityGroupsMultiplyAndAMissingSpriteIsReportedOnce) {
  qmtest::Harness h({540, 960});
  auto& w = h.World();
  Node* canvas = CanvasRoot(w, "Canvas", 0);
  Node* outer = Box(w, "Outer", canvas, {0, 0}, {400, 400});
  outer->Add<eng::CanvasGroup>()->alpha = 0.5f;
  Node* inner = Box(w, "Inner", outer, {0, 0}, {300, 300});
  inner->Add<eng::CanvasGroup>()->alpha = 0.5f;
  Node* img = Box(w, "Img", inner, {0, 0}, {100, 100}, "x");
  img->Get<eng::Image>()->color = {200, 100, 50, 255};
  h.Frames(1);
  auto& d = std::get<eng::DrawImage>(h.LastFrame().commands.at(0));
  EXPECT_EQ(d.color, (eng::Color{200, 100, 50, 64}));
  EXPECT_EQ(d.rect, (RectF{245, 455, 50, 50}));
  h.Frames(3);
  EXPECT_EQ(h.Log().Count("sprite not found: x"), 1);  // drawn (as a placeholder), reported once
}

struct Buttons : ::testing::Test {
  qmtest::Harness h{{540, 960}};
  eng::World& w = h.World();
  Node* canvas = CanvasRoot(w, "Canvas", 0);
  Node* buttonNode = Box(w, "Button", canvas, {0, 0}, {300, 120}, "btn");
  Node* label = Box(w, "Label", buttonNode, {0, 0}, {300, 120});
  eng::Button* button = buttonNode->Add<eng::Button>();
  int clicks = 0;
  void SetUp() override {
    label->Add<eng::Text>()->text = "Go";
    button->onClick.Add([this] { ++clicks; });
  }
};

TEST_F(Buttons, TapClicksAndSelects) {
  EXPECT_TRUE(h.Tap("Canvas/Button"));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(h.Engine().Input().Selected(), buttonNode);
  EXPECT_EQ(h.Text("Button/Label"), "Go");
}

TEST_F(Buttons, AMaskAboveBlocksTheTap) {
  Node* top = CanvasRoot(w, "PopUp", 10);
  Node* mask = Box(w, "Mask", top, {0, 0}, {1080, 1920}, "");
  auto r = h.TapDetail("Canvas/Button");
  EXPECT_FALSE(r.reached);
  EXPECT_EQ(r.hit, mask);
  EXPECT_NE(r.message.find("PopUp/Mask"), std::string::npos);
  EXPECT_EQ(clicks, 0);
  top->SetActive(false);
  EXPECT_TRUE(h.Tap("Canvas/Button"));
  EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, NoClickWhenDisabledOrReleasedElsewhere) {
  button->interactable = false;
  h.Tap("Button");
  canvas->Add<eng::CanvasGroup>()->interactable = false;
  button->interactable = true;
  h.Tap("Button");
  EXPECT_EQ(clicks, 0);
  canvas->Get<eng::CanvasGroup>()->interactable = true;

  // Press on the button, release outside it.
  auto& e = h.Engine();
  e.Inject(Ev(eng::InputEvent::Type::PointerDown, 270, 480));
  h.Frames(1);
  EXPECT_TRUE(button->Pressed());
  EXPECT_EQ(std::get<eng::DrawImage>(h.LastFrame().commands.at(0)).color, button->pressedColor);  // tinted
  e.Inject(Ev(eng::InputEvent::Type::PointerUp, 10, 10));
  h.Frames(1);
  EXPECT_FALSE(button->Pressed());
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(h.Engine().Input().Selected(), buttonNode);
}

TEST_F(Buttons, ThrowingClickIsLoggedAndLaterClicksStillRun) {
  button->onClick.Add([] { throw std::runtime_error("bad action"); });
  h.Tap("Button");
  h.Tap("Button");
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(h.Log().Contains(eng::LogLevel::Error, "bad action"));
}

TEST_F(Buttons, DestroyedAndDeactivatedNodesStopTheirTasks) {
  int ticks = 0;
  auto loop = [&]() -> eng::Task {
    for (;;) {
      ++ticks;
      co_await eng::NextFrame();
    }
  };
  h.Engine().Tasks().Start(loop(), button);
  h.Frames(3);
  int seen = ticks;
  EXPECT_GT(seen, 0);
  buttonNode->SetActive(false);
  h.Frames(3);
  EXPECT_EQ(ticks, seen);
  h.Engine().Tasks().Start(loop(), label);
  buttonNode->SetActive(true);
  label->Destroy();
  h.Frames(3);
  EXPECT_EQ(h.Engine().Tasks().RunningCount(), 0u);
}

TEST(Frame, TweensAdvanceWithGameTimeAndDieWithTheirNode) {
  qmtest::Harness h;
  Node* n = h.World().CreateNode("Mover");
  eng::DoMoveX(h.Engine().Tweens(), *n, 100, 1.0f).SetEase(eng::Ease::Linear);
  h.Seconds(0.5);
  EXPECT_NEAR(n->rect.anchoredPosition.x, 50, 2);
  n->Destroy();
  h.Frames(1);
  EXPECT_EQ(h.Engine().Tweens().ActiveCount(), 0u);
}

TEST(Input, PointerHandlersHearEnterExitSelectAndDeselect) {
  struct Listener : eng::Component {
    const char* Kind() const override { return "Listener"; }
    bool HandlesPointer() const override { return true; }
    void OnPointerEnter(const eng::PointerEvent&) override { log += "enter "; }
    void OnPointerExit(const eng::PointerEvent&) override { log += "exit "; }
    void OnPointerDown(const eng::PointerEvent&) override { log += "down "; }
    void OnPointerUp(const eng::PointerEvent&) override { log += "up "; }
    void OnPointerClick(const eng::PointerEvent&) override { log += "click "; }
    void OnSelect() override { log += "select "; }
    void OnDeselect() override { log += "deselect "; }
    std::string log;
  };
  qmtest::Harness h;
  Node* canvas = CanvasRoot(h.World(), "Canvas", 0);
  Node* card = Box(h.World(), "Card", canvas, {0, 0}, {200, 200}, "card");
  Box(h.World(), "Face", card, {0, 0}, {200, 200}, "face");  // no handler: the press goes to Card
  auto* l = card->Add<Listener>();
  ASSERT_TRUE(h.Tap("Card/Face"));
  h.Engine().Inject(Ev(eng::InputEvent::Type::PointerMove, 5, 5));
  h.Engine().Inject(Ev(eng::InputEvent::Type::PointerDown, 5, 5));
  h.Frames(1);
  EXPECT_EQ(l->log, "enter select down up click exit deselect ");
}

TEST(Input, BackKeyIsSeenForOneFrame) {
  qmtest::Harness h;
  int backs = 0;
  h.Engine().Input().onBack.Add([&] { ++backs; });
  h.Back();
  EXPECT_EQ(backs, 1);
  EXPECT_TRUE(h.Engine().Input().BackThisFrame());
  h.Frames(1);
  EXPECT_FALSE(h.Engine().Input().BackThisFrame());
  EXPECT_TRUE(h.Engine().Step(1.0 / 60));
  h.Engine().Quit();  // what the game does on the back key
  EXPECT_FALSE(h.Engine().Step(1.0 / 60));
}

TEST(Input, ScrollViewDragsAndWheelsWithinBoundsAndADragIsNoClick) {
  qmtest::Harness h({1080, 1920});
  auto& w = h.World();
  Node* canvas = CanvasRoot(w, "Canvas", 0);
  Node* view = Box(w, "View", canvas, {0, 0}, {600, 800}, "bg");
  Node* content = w.CreateNode("Content", view);
  content->rect.anchorMin = {0, 1};
  content->rect.anchorMax = {1, 1};
  content->rect.pivot = {0.5f, 1};
  content->rect.sizeDelta = {0, 2000};
  auto* scroll = view->Add<eng::ScrollView>();
  scroll->content = content;
  Node* item = Box(w, "Item", content, {0, 0}, {600, 2000}, "item");
  int clicks = 0;
  item->Add<eng::Button>()->onClick.Add([&] { ++clicks; });
  h.Frames(1);
  float top = content->ScreenRect().y;
  EXPECT_FLOAT_EQ(top, 560);

  std::vector<std::string> hooks;
  auto said = [&](const char* what) {
    return [&, what](eng::Vec2 p) { hooks.push_back(what + std::to_string(int(p.y))); };
  };
  scroll->onBeginDrag.Add(said("begin "));
  scroll->onDrag.Add(said("drag "));
  scroll->onEndDrag.Add(said("end "));

  auto& e = h.Engine();
  using T = eng::InputEvent::Type;
  e.Inject(Ev(T::PointerDown, 540, 900));
  e.Inject(Ev(T::PointerMove, 540, 895));  // under the threshold: not yet a drag
  e.Inject(Ev(T::PointerMove, 540, 700));  // drag up by 200 px
  e.Inject(Ev(T::PointerUp, 540, 700));
  h.Frames(1);
  EXPECT_FLOAT_EQ(content->ScreenRect().y, top - 200);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(hooks, (std::vector<std::string>{"begin 900", "drag 700", "end 700"}));
  hooks.clear();

  e.Inject(Ev(T::PointerMove, 540, 900));
  e.Inject(Ev(T::Wheel, 0, 0, -100));  // far past the end: stops with the content's bottom at the view's
  h.Frames(1);
  EXPECT_FLOAT_EQ(content->ScreenRect().y + 2000, view->ScreenRect().y + 800);
  e.Inject(Ev(T::Wheel, 0, 0, 100));  // and back to the top
  h.Frames(1);
  EXPECT_FLOAT_EQ(content->ScreenRect().y, top);

  EXPECT_EQ(Sprites(h.LastFrame()), (std::vector<std::string>{"bg", "push", "item", "pop"}));
  // A tap is no drag: the hooks stay silent.
  EXPECT_TRUE(h.Tap("Canvas/View"));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(hooks.empty());
}

TEST(Input, InputFieldTakesTypedTextWithinItsLimitWhileFocused) {
  qmtest::Harness h;
  auto& w = h.World();
  Node* canvas = CanvasRoot(w, "Canvas", 0);
  Node* fieldNode = Box(w, "Name", canvas, {0, 300}, {600, 100});
  auto* field = fieldNode->Add<eng::InputField>();
  field->characterLimit = 4;
  Box(w, "Elsewhere", canvas, {0, -300}, {600, 100}, "x");
  std::vector<std::string> changes, ends;
  field->onValueChanged.Add([&](const std::string& s) { changes.push_back(s); });
  field->onEndEdit.Add([&](const std::string& s) { ends.push_back(s); });

  h.Driver().Type("lost");  // not focused yet
  EXPECT_EQ(field->text, "");
  ASSERT_TRUE(h.Tap("Name"));
  EXPECT_TRUE(field->Focused());
  h.Driver().Type("é");
  h.Driver().Type("abcd");  // cut at four code points
  EXPECT_EQ(field->text, "éabc");
  h.Engine().Inject(Ev(eng::InputEvent::Type::KeyBackspace));
  h.Frames(1);
  EXPECT_EQ(field->text, "éab");
  h.Tap("Elsewhere");
  EXPECT_FALSE(field->Focused());
  EXPECT_EQ(changes, (std::vector<std::string>{"é", "éabc", "éab"}));
  EXPECT_EQ(ends, (std::vector<std::string>{"éab"}));
}

}  // namespace
