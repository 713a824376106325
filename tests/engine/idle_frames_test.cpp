// Idle frames: a frame is drawn only when its picture changed, and the engine tells the loop
// how long it may sleep without making a tween, a task or an answer to input late.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/components.h"
#include "engine/node_tweens.h"
#include "support/harness.h"

namespace {

// A canvas with a badge and a label, like any still screen.
struct Screen {
  explicit Screen(qmtest::Harness& h) {
    eng::Node* canvas = h.World().CreateNode("Canvas");
    canvas->Add<eng::Canvas>();
    badge = h.World().CreateNode("Badge", canvas);
    badge->rect.sizeDelta = {200, 200};
    badge->Add<eng::Image>()->color = {240, 180, 60, 255};
    eng::Node* label = h.World().CreateNode("Label", canvas);
    label->rect.anchoredPosition = {0, -300};
    label->rect.sizeDelta = {600, 100};
    text = label->Add<eng::Text>();
    text->text = "still";
    h.Frames(3);
  }
  eng::Node* badge;
  eng::Text* text;
};

int Drawn(qmtest::Harness& h) {
  return h.Platform().Null().Frames();
}

TEST(IdleFrames, OnlyAChangedPictureIsDrawn) {
  struct Case {
    const char* what;
    std::function<void(qmtest::Harness&, Screen&)> change;  // once, before the frames
    int frames, drawn;
  } cases[] = {
      {"nothing", [](qmtest::Harness&, Screen&) {}, 30, 0},
      {"a value set to what it was", [](qmtest::Harness&, Screen& s) { s.text->text = "still"; }, 30, 0},
      {"a text", [](qmtest::Harness&, Screen& s) { s.text->text = "moved"; }, 30, 1},
      {"a colour", [](qmtest::Harness&, Screen& s) { s.badge->Get<eng::Image>()->color.a = 128; }, 30, 1},
      {"a node hidden", [](qmtest::Harness&, Screen& s) { s.badge->SetActive(false); }, 30, 1},
      {"a redraw asked for", [](qmtest::Harness& h, Screen&) { h.Engine().RequestRedraw(); }, 30, 1},
      // A half-second tween at 60 frames a second: a new picture every frame while it runs.
      {"a tween",
       [](qmtest::Harness& h, Screen& s) { eng::DoMoveX(h.Engine().Tweens(), *s.badge, 300, 0.5f); }, 60, 30},
      // A task that moves the badge after a second draws once, when it does.
      {"a task",
       [](qmtest::Harness& h, Screen& s) {
         h.Engine().Tasks().Start(
             [](eng::Node* n) -> eng::Task {
               co_await eng::WaitSeconds(1.0);
               n->rect.anchoredPosition.y += 50;
             }(s.badge),
             s.badge);
       },
       90, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    qmtest::Harness h;
    Screen s(h);
    int before = Drawn(h);
    c.change(h, s);
    h.Frames(c.frames);
    // A tween's last frame lands on its end value, which may equal the frame before.
    EXPECT_NEAR(Drawn(h) - before, c.drawn, c.drawn > 1 ? 1 : 0);
    EXPECT_EQ(h.LastFrame(), h.Engine().LastDrawList());  // what is on screen is the picture
  }
}

TEST(IdleFrames, TheLoopMaySleepOnlyWhenNothingIsOwed) {
  qmtest::Harness h;
  Screen s(h);
  h.Frames(1);
  EXPECT_DOUBLE_EQ(h.Engine().IdleSeconds(), eng::Engine::kLongestIdle);  // still: the slow tick

  // A task due in 0.1 s: the loop may sleep exactly that long, and twice as long at half speed.
  h.Engine().Tasks().Start([]() -> eng::Task { co_await eng::WaitSeconds(0.1); }());
  h.Frames(1);
  EXPECT_NEAR(h.Engine().IdleSeconds(), 0.1 - eng::Driver::kFrameSeconds, 1e-6);
  h.Engine().GetTime().SetTimeScale(0.5f);
  EXPECT_NEAR(h.Engine().IdleSeconds(), 2 * (0.1 - eng::Driver::kFrameSeconds), 1e-6);
  h.Engine().GetTime().SetTimeScale(1);
  h.Frames(6);
  EXPECT_DOUBLE_EQ(h.Engine().IdleSeconds(), eng::Engine::kLongestIdle);

  struct Case {
    const char* what;
    std::function<void()> make;
  } awake[] = {
      {"a tween", [&] { eng::DoScale(h.Engine().Tweens(), *s.badge, 2.0f, 1.0f); }},
      {"a task checking a condition",
       [&] {
         h.Engine().Tasks().Start([]() -> eng::Task { co_await eng::WaitUntil([] { return false; }); }());
       }},
      {"a task waiting frames",
       [&] {
         h.Engine().Tasks().Start([]() -> eng::Task {
           for (;;) co_await eng::NextFrame();
         }());
       }},
      {"input", [&] { h.Engine().Inject(eng::InputEvent{}); }},
      {"a redraw asked for", [&] { h.Engine().RequestRedraw(); }},
  };
  for (auto& c : awake) {
    SCOPED_TRACE(c.what);
    c.make();
    if (std::string(c.what) != "a redraw asked for") h.Frames(1);
    EXPECT_EQ(h.Engine().IdleSeconds(), 0);
    h.Engine().Tweens().KillAll();
    h.Engine().Tasks().StopAll();
    h.Frames(2);
    EXPECT_GT(h.Engine().IdleSeconds(), 0);
  }
}

TEST(IdleFrames, TasksSayWhenTheyAreDue) {
  eng::TaskScheduler tasks;
  eng::Time time;
  EXPECT_EQ(tasks.SecondsUntilDue(time), std::numeric_limits<double>::infinity());
  tasks.Start([]() -> eng::Task { co_await eng::WaitSeconds(2); }());
  tasks.Start([]() -> eng::Task { co_await eng::WaitRealSeconds(0.5); }());
  EXPECT_NEAR(tasks.SecondsUntilDue(time), 0.5, 1e-6);
  time.SetTimeScale(0.25f);  // game seconds last four times as long
  EXPECT_NEAR(tasks.SecondsUntilDue(time), 0.5, 1e-6);
  time.Advance(0.5);
  tasks.Update(time);  // the real-time wait is over
  EXPECT_NEAR(tasks.SecondsUntilDue(time), (2 - 0.125) / 0.25, 1e-6);
  time.SetTimeScale(0);  // paused: game time never comes
  EXPECT_EQ(tasks.SecondsUntilDue(time), std::numeric_limits<double>::infinity());
}

}  // namespace
