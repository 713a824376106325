// Keyboard play through the real input path: arrow keys move a focus over the elements that
// accept it, Enter and Space tap it as the pointer would, the ring is drawn on top, and the
// window's focus is heard by the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/components.h"
#include "support/harness.h"

namespace {

using eng::Node;
using eng::Vec2;
using T = eng::InputEvent::Type;

Node* Box(eng::World& w, const std::string& name, Node* parent, Vec2 pos, Vec2 size) {
  Node* n = w.CreateNode(name, parent);
  n->rect.anchoredPosition = pos;
  n->rect.sizeDelta = size;
  n->Add<eng::Image>();
  return n;
}

// A game piece that opts in to keyboard focus without being a button, like a board tile.
struct Piece : eng::Component {
  const char* Kind() const override { return "Piece"; }
  bool HandlesPointer() const override { return true; }
  bool AcceptsFocus() const override { return true; }
  void OnPointerDown(const eng::PointerEvent&) override { log += "down "; }
  void OnPointerUp(const eng::PointerEvent&) override { log += "up "; }
  void OnPointerClick(const eng::PointerEvent&) override { log += "click "; }
  std::string log;
};

// A 3 x 3 grid: the corners are buttons, the rest pieces; "Label" takes no focus.
struct Grid : ::testing::Test {
  qmtest::Harness h{{540, 960}};
  eng::World& w = h.World();
  Node* canvas = w.CreateNode("Canvas");
  std::vector<std::string> clicked;
  void SetUp() override {
    canvas->Add<eng::Canvas>();
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        std::string name = "C" + std::to_string(r) + std::to_string(c);
        Node* n = Box(w, name, canvas, {(c - 1) * 250.0f, (1 - r) * 250.0f}, {200, 200});
        if ((r + c) % 2 == 0 && r != 1)
          n->Add<eng::Button>()->onClick.Add([this, name] { clicked.push_back(name); });
        else
          n->Add<Piece>();
      }
    Box(w, "Label", canvas, {0, -600}, {600, 100});
    h.Frames(1);
  }
  std::string FocusName() {
    Node* f = h.Engine().Input().Focused();
    return f && h.Engine().Input().FocusVisible() ? f->Name() : "";
  }
};

TEST_F(Grid, ArrowsMoveAlongRowsAndColumnsFromWhereKeyboardPlayStarts) {
  struct Case {
    std::vector<T> keys;
    const char* focused;
  };
  const Case cases[] = {
      {{T::NavigateRight}, "C11"},  // the first key shows the focus nearest the centre
      {{T::NavigateUp, T::NavigateUp}, "C01"},
      {{T::NavigateLeft, T::NavigateLeft, T::NavigateLeft}, "C10"},  // stops at the edge
      {{T::NavigateDown, T::NavigateRight, T::NavigateDown}, "C22"},
      {{T::NavigateDown, T::NavigateUp, T::NavigateUp, T::NavigateLeft}, "C00"},
      {{T::NavigateDown, T::NavigateDown, T::NavigateDown}, "C21"},  // the label below takes no focus
  };
  for (const Case& c : cases) {
    h.Engine().Input().SetFocused(nullptr);
    for (T k : c.keys) h.Driver().Key(k);
    EXPECT_EQ(FocusName(), c.focused) << "after " << c.keys.size() << " keys";
  }
}

TEST_F(Grid, EnterAndSpaceTapTheFocusedElementThroughThePointerPath) {
  h.Driver().Key(T::NavigateUp);  // C11 shown
  h.Driver().Key(T::NavigateUp);  // C01, a piece
  h.Driver().Key(T::KeyEnter);
  auto* piece = w.Find("C01")->Get<Piece>();
  EXPECT_EQ(piece->log, "down up click ");
  EXPECT_EQ(h.Engine().Input().Selected(), w.Find("C01"));  // selected like a tapped element
  h.Driver().Key(T::NavigateLeft);
  h.Driver().Key(T::Activate);
  h.Driver().Key(T::Activate);
  EXPECT_EQ(clicked, (std::vector<std::string>{"C00", "C00"}));
  EXPECT_EQ(FocusName(), "C00");  // the tap keeps the keyboard focus
}

TEST_F(Grid, DisabledAndHiddenElementsAreSkipped) {
  w.Find("C01")->SetActive(false);
  w.Find("C00")->Get<eng::Button>()->interactable = false;
  h.Driver().Key(T::NavigateUp);  // C11
  h.Driver().Key(T::NavigateUp);  // C01 is gone: the nearest above is C02 (C00 is disabled)
  EXPECT_EQ(FocusName(), "C02");
  h.Driver().Key(T::NavigateLeft);  // nothing left in the row: the nearest to the left, below
  EXPECT_EQ(FocusName(), "C11");
}

TEST_F(Grid, ADialogAboveTakesTheFocusAndWhatItCoversIsNeverTapped) {
  h.Driver().Key(T::NavigateUp);
  h.Driver().Key(T::NavigateLeft);
  ASSERT_EQ(FocusName(), "C10");
  Node* top = w.CreateNode("PopUp");
  top->Add<eng::Canvas>()->sortingOrder = 10;
  Box(w, "Mask", top, {0, 0}, {1080, 1920});
  Node* ok = Box(w, "OkBtn", top, {0, -250}, {300, 120});
  int oks = 0;
  ok->Add<eng::Button>()->onClick.Add([&] { ++oks; });
  h.Frames(1);
  h.Driver().Key(T::KeyEnter);  // the focus is covered: it moves onto the dialog, no tap
  EXPECT_TRUE(w.Find("C10")->Get<Piece>()->log.empty());
  EXPECT_EQ(FocusName(), "OkBtn");
  EXPECT_EQ(oks, 0);
  h.Driver().Key(T::NavigateUp);  // nothing else on the dialog
  h.Driver().Key(T::KeyEnter);
  EXPECT_EQ(oks, 1);
  top->Destroy();
  h.Frames(1);
  EXPECT_EQ(h.Engine().Input().Focused(), nullptr);  // the focus went with the dialog
  h.Driver().Key(T::NavigateDown);
  EXPECT_EQ(FocusName(), "C11");
}

TEST_F(Grid, TheRingIsDrawnOnTopOnlyWhilePlayingByKeyboard) {
  auto ringBars = [&] {
    int n = 0;
    for (auto& cmd : h.LastFrame().commands)
      if (auto* d = std::get_if<eng::DrawImage>(&cmd);
          d && d->sprite.empty() && d->color == eng::Color{255, 206, 64, 255})
        ++n;
    return n;
  };
  EXPECT_EQ(ringBars(), 0);
  h.Driver().Key(T::NavigateDown);  // C11 at the centre of the window
  h.Frames(1);
  EXPECT_EQ(ringBars(), 4);
  // Drawn last (on top), around the element rather than on it.
  const auto& cmds = h.LastFrame().commands;
  const eng::RectF& r = w.Find("C11")->ScreenRect();
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (size_t i = cmds.size() - 4; i < cmds.size(); ++i) {
    const eng::RectF& b = std::get<eng::DrawImage>(cmds[i]).rect;
    x0 = std::min(x0, b.x), x1 = std::max(x1, b.x + b.w), y0 = std::min(y0, b.y),
    y1 = std::max(y1, b.y + b.h);
  }
  EXPECT_LT(x0, r.x);
  EXPECT_GT(x1, r.x + r.w);
  EXPECT_LT(y0, r.y);
  EXPECT_GT(y1, r.y + r.h);
  ASSERT_TRUE(h.Tap("C00"));  // a real press ends keyboard play; the arrows go on from there
  EXPECT_EQ(ringBars(), 0);
  h.Driver().Key(T::NavigateRight);
  EXPECT_EQ(FocusName(), "C00");  // shown first, not moved
  h.Driver().Key(T::NavigateRight);
  EXPECT_EQ(FocusName(), "C01");
}

TEST(Keyboard, FocusInsideAScrollViewScrollsItIntoView) {
  qmtest::Harness h({1080, 1920});
  auto& w = h.World();
  Node* canvas = w.CreateNode("Canvas");
  canvas->Add<eng::Canvas>();
  Node* view = Box(w, "View", canvas, {0, 0}, {600, 800});
  Node* content = w.CreateNode("Content", view);
  content->rect.anchorMin = {0, 1};
  content->rect.anchorMax = {1, 1};
  content->rect.pivot = {0.5f, 1};
  content->rect.sizeDelta = {0, 2000};
  view->Add<eng::ScrollView>()->content = content;
  for (int i = 0; i < 8; ++i) {
    Node* item = Box(w, "Item" + std::to_string(i), content, {0, -125.0f - 250 * i}, {500, 200});
    item->rect.anchorMin = item->rect.anchorMax = {0.5f, 1};
    item->Add<eng::Button>();
  }
  h.Frames(1);
  h.Driver().Key(T::NavigateDown);  // shows the focus on the item nearest the centre
  for (int i = 0; i < 8; ++i) h.Driver().Key(T::NavigateDown);
  h.Frames(1);
  Node* last = w.Find("Item7");
  EXPECT_EQ(h.Engine().Input().Focused(), last);
  const eng::RectF &v = view->ScreenRect(), &r = last->ScreenRect();
  EXPECT_GE(r.y, v.y);
  EXPECT_LE(r.y + r.h, v.y + v.h + 0.5f);  // scrolled so the whole item shows
  for (int i = 0; i < 8; ++i) h.Driver().Key(T::NavigateUp);
  h.Frames(1);
  EXPECT_EQ(h.Engine().Input().Focused(), w.Find("Item0"));
  EXPECT_GE(w.Find("Item0")->ScreenRect().y, v.y - 0.5f);
}

TEST(Keyboard, EnterEndsAnEditInsteadOfTapping) {
  qmtest::Harness h;
  auto& w = h.World();
  Node* canvas = w.CreateNode("Canvas");
  canvas->Add<eng::Canvas>();
  Node* fieldNode = Box(w, "Field", canvas, {0, 0}, {600, 100});
  auto* field = fieldNode->Add<eng::InputField>();
  ASSERT_TRUE(h.Tap("Field"));
  ASSERT_TRUE(field->Focused());
  h.Driver().Key(T::NavigateDown);  // arrows belong to the edit
  EXPECT_FALSE(h.Engine().Input().FocusVisible());
  h.Driver().Key(T::KeyEnter);
  EXPECT_FALSE(field->Focused());
}

// A shortcut presses its button through the pointer path, as a tap would, and only while a tap
// would reach it: a dialog above covers it.
TEST_F(Grid, AShortcutTapsItsButtonOnlyWhileNothingCoversIt) {
  int heard = 0;
  h.Engine().Input().onKey.Add([&](const std::string& key, bool ctrl) {
    if (key == "x" && !ctrl && h.Engine().TapIfReachable(w.Find("C00"))) ++heard;
  });
  h.Driver().Press("x");
  EXPECT_EQ(clicked, std::vector<std::string>{"C00"});
  EXPECT_EQ(heard, 1);
  EXPECT_FALSE(h.Engine().Input().FocusVisible());  // no ring: the pointer's tap, not a focus move
  Node* top = w.CreateNode("PopUp");
  top->Add<eng::Canvas>()->sortingOrder = 10;
  Box(w, "Mask", top, {0, 0}, {1080, 1920});
  h.Frames(1);
  EXPECT_FALSE(h.Engine().CanTap(w.Find("C00")));
  h.Driver().Press("x");
  EXPECT_EQ(clicked.size(), 1u);
  EXPECT_EQ(heard, 1);
  top->Destroy();
  h.Frames(1);
  h.Driver().Press("x", true);  // another key: Control counts
  EXPECT_EQ(clicked.size(), 1u);
  h.Driver().Press("x");
  EXPECT_EQ(clicked.size(), 2u);
}

// A focus scope keeps the arrows and Enter among its elements; it gives way to a dialog that
// covers it, and waits while nothing inside takes the focus.
TEST(Keyboard, AFocusScopeKeepsTheFocusInsideUnlessADialogCoversIt) {
  qmtest::Harness h{{540, 960}};
  auto& w = h.World();
  Node* canvas = w.CreateNode("Canvas");
  canvas->Add<eng::Canvas>();
  Node* board = Box(w, "Board", canvas, {0, 200}, {800, 400});
  Node* a = Box(w, "A", board, {-200, 0}, {150, 150});
  Node* b = Box(w, "B", board, {200, 0}, {150, 150});
  a->Add<Piece>();
  b->Add<Piece>();
  int plays = 0;
  Box(w, "Play", canvas, {0, -500}, {400, 150})->Add<eng::Button>()->onClick.Add([&] { ++plays; });
  h.Frames(1);
  auto& input = h.Engine().Input();
  input.SetFocusScope(board);
  h.Driver().Key(T::KeyEnter);  // no ring yet: it appears inside, nothing is tapped
  ASSERT_NE(input.Focused(), nullptr);
  EXPECT_TRUE(input.Focused()->IsDescendantOf(board));
  for (T key :
       {T::NavigateDown, T::NavigateDown, T::NavigateLeft, T::NavigateRight, T::KeyEnter, T::NavigateDown}) {
    h.Driver().Key(key);
    EXPECT_TRUE(input.Focused()->IsDescendantOf(board));
  }
  EXPECT_EQ(plays, 0);
  EXPECT_NE(a->Get<Piece>()->log + b->Get<Piece>()->log, "");  // Enter tapped a tile
  // Nothing inside takes the focus for now: the keys wait rather than slip out.
  a->SetActive(false);
  b->SetActive(false);
  h.Frames(1);
  h.Driver().Key(T::NavigateDown);
  h.Driver().Key(T::KeyEnter);
  EXPECT_EQ(plays, 0);
  a->SetActive(true);
  b->SetActive(true);
  // A dialog over everything: the focus goes to it.
  Node* top = w.CreateNode("PopUp");
  top->Add<eng::Canvas>()->sortingOrder = 10;
  Box(w, "Mask", top, {0, 0}, {1080, 1920});
  int oks = 0;
  Box(w, "OkBtn", top, {0, 0}, {300, 120})->Add<eng::Button>()->onClick.Add([&] { ++oks; });
  h.Frames(1);
  h.Driver().Key(T::NavigateDown);
  EXPECT_EQ(input.Focused(), w.Find("OkBtn"));
  h.Driver().Key(T::KeyEnter);
  EXPECT_EQ(oks, 1);
  top->Destroy();
  // Without a scope the focus goes anywhere again.
  input.SetFocusScope(nullptr);
  h.Frames(1);
  for (int i = 0; i < 4 && input.Focused() != w.Find("Play"); ++i) h.Driver().Key(T::NavigateDown);
  EXPECT_EQ(input.Focused(), w.Find("Play"));
}

// Letters typed into a field are text, not shortcuts; with Control they stay keys.
TEST(Keyboard, KeysAreHeardExceptPlainLettersWhileEditing) {
  qmtest::Harness h;
  auto& w = h.World();
  Node* canvas = w.CreateNode("Canvas");
  canvas->Add<eng::Canvas>();
  Box(w, "Field", canvas, {0, 0}, {600, 100})->Add<eng::InputField>();
  std::vector<std::string> keys;
  h.Engine().Input().onKey.Add(
      [&](const std::string& key, bool ctrl) { keys.push_back((ctrl ? "ctrl+" : "") + key); });
  h.Driver().Press("p");
  EXPECT_TRUE(h.Engine().Input().KeyThisFrame("p"));
  EXPECT_FALSE(h.Engine().Input().KeyThisFrame("p", true));
  h.Frames(1);
  EXPECT_FALSE(h.Engine().Input().KeyThisFrame("p"));  // one frame only
  ASSERT_TRUE(h.Tap("Field"));
  h.Driver().Press("h");
  h.Driver().Press("q", true);
  h.Driver().Press("f1");
  EXPECT_EQ(keys, (std::vector<std::string>{"p", "ctrl+q", "f1"}));
}

TEST(Keyboard, TheGameHearsTheWindowLoseAndRegainItsFocusOnce) {
  qmtest::Harness h;
  auto& w = h.World();
  Node* canvas = w.CreateNode("Canvas");
  canvas->Add<eng::Canvas>();
  Node* b = Box(w, "Button", canvas, {0, 0}, {300, 300});
  int clicks = 0;
  auto* button = b->Add<eng::Button>();
  button->onClick.Add([&] { ++clicks; });
  std::vector<bool> heard;
  h.Engine().Input().onAppFocus.Add([&](bool f) { heard.push_back(f); });
  h.Frames(1);

  eng::InputEvent down;
  down.type = T::PointerDown;
  down.x = 270;
  down.y = 480;
  h.Engine().Inject(down);
  h.Frames(1);
  ASSERT_TRUE(button->Pressed());
  h.Driver().Key(T::FocusLost);
  h.Driver().Key(T::FocusLost);  // told twice: heard once
  EXPECT_FALSE(h.Engine().Input().AppFocused());
  EXPECT_FALSE(button->Pressed());  // the press held while the window went away is let go
  eng::InputEvent up = down;
  up.type = T::PointerUp;
  h.Engine().Inject(up);
  h.Frames(1);
  EXPECT_EQ(clicks, 0);
  h.Driver().Key(T::FocusGained);
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
  EXPECT_TRUE(h.Engine().Input().AppFocused());
}

}  // namespace
