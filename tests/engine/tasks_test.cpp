// Resumable tasks: clocks under time scale, first-frame rule, cancellation, end of frame,
// predicates, exceptions and frame cleanup.
#include "engine/tasks.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/time.h"

using eng::Task;
using eng::TaskHandle;
using eng::TaskScheduler;

namespace {

// Counts live coroutine frames through a local whose destructor runs when the frame dies.
struct Alive {
  explicit Alive(int& n) : n_(n) { ++n_; }
  ~Alive() { --n_; }
  int& n_;
};

struct Loop {
  TaskScheduler sched;
  eng::Time time;
  // One frame: update, then end of frame, as the engine's loop does.
  void Frame(double dt = 0.1) {
    time.Advance(dt);
    sched.Update(time);
    sched.EndOfFrame();
  }
  void Frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
};

Task AfterGame(double s, int& hits) {
  co_await eng::WaitSeconds(s);
  ++hits;
}
Task AfterReal(double s, int& hits) {
  co_await eng::WaitRealSeconds(s);
  ++hits;
}

}  // namespace

TEST(Tasks, GameWaitsFollowTimeScaleRealWaitsDoNot) {
  Loop l;
  int game = 0, real = 0;
  l.sched.Start(AfterGame(1.0, game));
  l.sched.Start(AfterReal(1.0, real));
  l.time.SetTimeScale(0);
  l.Frames(9);
  EXPECT_EQ(real, 0);
  l.Frame();
  EXPECT_EQ(real, 1);  // ten frames of 0.1 s are one second, despite rounding
  l.Frames(30);
  EXPECT_EQ(game, 0);
  l.time.SetTimeScale(2);
  l.Frames(4);
  EXPECT_EQ(game, 0);
  l.Frame();
  EXPECT_EQ(game, 1);
}

TEST(Tasks, FirstStepRunsInStartFirstWaitResolvesNextFrame) {
  Loop l;
  std::vector<std::string> log;
  auto routine = [&](std::string name) -> Task {
    log.push_back(name + ":start");
    co_await eng::WaitSeconds(0);
    log.push_back(name + ":after0");
    co_await eng::NextFrame();
    log.push_back(name + ":next");
  };
  l.sched.Start(routine("a"));
  EXPECT_EQ(log, (std::vector<std::string>{"a:start"}));
  // A task started from inside an update: its zero wait must not resolve in that same update.
  auto starter = [&]() -> Task {
    co_await eng::NextFrame();
    l.sched.Start(routine("b"));
  };
  l.sched.Start(starter());
  l.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a:start", "a:after0", "b:start"}));
  l.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a:start", "a:after0", "b:start", "a:next", "b:after0"}));
  l.Frame();
  EXPECT_EQ(log.back(), "b:next");
}

TEST(Tasks, DueTasksResumeInStartOrder) {
  Loop l;
  std::string order;
  auto mark = [&](char c, double s) -> Task {
    co_await eng::WaitSeconds(s);
    order += c;
  };
  l.sched.Start(mark('a', 0.3));
  l.sched.Start(mark('b', 0.1));
  l.sched.Start(mark('c', 0.3));
  l.Frame(0.5);
  EXPECT_EQ(order, "abc");
}

TEST(Tasks, StopCancelsTheRestAndDestroysTheFrame) {
  Loop l;
  int frames = 0, steps = 0;
  auto forever = [&]() -> Task {
    Alive alive(frames);
    for (;;) {
      co_await eng::NextFrame();
      ++steps;
    }
  };
  TaskHandle h = l.sched.Start(forever(), &frames);
  ASSERT_TRUE(h);
  EXPECT_TRUE(l.sched.IsRunning(h));
  l.Frames(3);
  EXPECT_EQ(steps, 3);
  l.sched.Stop(h);
  EXPECT_FALSE(l.sched.IsRunning(h));
  EXPECT_EQ(frames, 0);
  l.Frames(3);
  EXPECT_EQ(steps, 3);

  // Stopping a finished task, an empty handle or twice does nothing.
  int hits = 0;
  TaskHandle done = l.sched.Start(AfterGame(0, hits));
  l.Frame();
  EXPECT_EQ(hits, 1);
  l.sched.Stop(done);
  l.sched.Stop(h);
  l.sched.Stop(TaskHandle());
  EXPECT_FALSE(l.sched.IsRunning(TaskHandle()));
  EXPECT_FALSE(l.sched.Start(Task()));
}

TEST(Tasks, StopFromInsideAnUpdateAndByOwner) {
  Loop l;
  int a = 0, b = 0, c = 0, frames = 0;
  int ownerX = 0, ownerY = 0;
  auto counter = [&](int& n) -> Task {
    Alive alive(frames);
    for (;;) {
      co_await eng::NextFrame();
      ++n;
    }
  };
  TaskHandle hb = l.sched.Start(counter(b), &ownerX);
  // A task that stops a later one during the same update: the later one must not run this frame.
  auto stopper = [&]() -> Task {
    co_await eng::NextFrame();
    l.sched.Stop(hb);
    ++a;
  };
  l.sched.Start(counter(c), &ownerY);
  l.sched.Start(stopper());
  // b runs before the stopper in this frame (start order), then is stopped.
  l.Frame();
  EXPECT_EQ(b, 1);
  EXPECT_EQ(a, 1);
  l.Frame();
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 2);
  l.sched.StopOwnedBy(&ownerX);  // nothing left of X: no effect on Y
  l.Frame();
  EXPECT_EQ(c, 3);
  l.sched.StopOwnedBy(&ownerY);
  l.Frame();
  EXPECT_EQ(c, 3);
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(l.sched.RunningCount(), 0u);
}

TEST(Tasks, StopAllFromInsideATaskAndSelfStop) {
  Loop l;
  int frames = 0, after = 0;
  auto victim = [&]() -> Task {
    Alive alive(frames);
    co_await eng::NextFrame();
    ++after;
  };
  TaskHandle self;
  auto killer = [&]() -> Task {
    Alive alive(frames);
    co_await eng::NextFrame();
    l.sched.StopAll();
    co_await eng::NextFrame();  // destroyed here: never resumed
    ++after;
  };
  self = l.sched.Start(killer());
  l.sched.Start(victim());
  l.Frame();
  EXPECT_EQ(after, 0);
  EXPECT_EQ(frames, 0);
  EXPECT_FALSE(l.sched.IsRunning(self));
}

TEST(Tasks, EndOfFrameWaitsResumeAtTheEndOfTheSameFrame) {
  Loop l;
  std::vector<std::string> log;
  auto routine = [&]() -> Task {
    co_await eng::NextFrame();
    log.push_back("update");
    co_await eng::WaitEndOfFrame();
    log.push_back("end");
    co_await eng::WaitEndOfFrame();  // awaited inside an end of frame: the next one resumes it
    log.push_back("end2");
  };
  l.sched.Start(routine());
  l.time.Advance(0.1);
  l.sched.Update(l.time);
  EXPECT_EQ(log, (std::vector<std::string>{"update"}));
  l.sched.EndOfFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"update", "end"}));
  l.Frame();
  EXPECT_EQ(log.back(), "end2");
}

TEST(Tasks, WaitUntilChecksOncePerFrame) {
  Loop l;
  bool ready = false;
  int checks = 0, hits = 0;
  auto routine = [&]() -> Task {
    co_await eng::WaitUntil([&] {
      ++checks;
      return ready;
    });
    ++hits;
  };
  l.sched.Start(routine());
  EXPECT_EQ(checks, 0);  // not checked inside Start
  l.Frames(3);
  EXPECT_EQ(checks, 3);
  ready = true;
  l.Frame();
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(checks, 4);
}

TEST(Tasks, ExceptionsEndOnlyTheirTask) {
  Loop l;
  eng::LogCapture log;
  int others = 0, caught = 0;
  auto thrower = []() -> Task {
    co_await eng::NextFrame();
    throw std::runtime_error("boom");
  };
  auto immediate = []() -> Task {
    throw std::logic_error("at once");
    co_return;
  };
  auto badPredicate = []() -> Task {
    co_await eng::WaitUntil([]() -> bool { throw std::runtime_error("pred"); });
  };
  // A failure inside an awaited task reaches the awaiting task, which may handle it.
  auto parent = [&]() -> Task {
    try {
      co_await thrower();
    } catch (const std::runtime_error&) {
      ++caught;
    }
  };
  TaskHandle h = l.sched.Start(thrower());
  TaskHandle hi = l.sched.Start(immediate());
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "at once"));
  EXPECT_FALSE(l.sched.IsRunning(hi));
  l.sched.Start(badPredicate());
  l.sched.Start(parent());
  l.sched.Start(AfterGame(0.2, others));
  l.Frames(3);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "boom"));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "pred"));
  EXPECT_FALSE(l.sched.IsRunning(h));
  EXPECT_EQ(caught, 1);
  EXPECT_EQ(others, 1);
  EXPECT_EQ(l.sched.RunningCount(), 0u);
}

TEST(Tasks, NestedTasksRunInPlaceAndDieWithTheirParent) {
  int frames = 0;
  std::string trace;
  {
    Loop l;
    auto child = [&](char c) -> Task {
      Alive alive(frames);
      co_await eng::WaitSeconds(0.2);
      trace += c;
    };
    auto parent = [&]() -> Task {
      Alive alive(frames);
      co_await child('a');
      co_await child('b');
      trace += 'p';
      co_await child('c');  // never finishes: the scheduler dies first
    };
    l.sched.Start(parent());
    l.Frames(2);
    EXPECT_EQ(trace, "a");
    l.Frames(2);
    EXPECT_EQ(trace, "abp");
    EXPECT_EQ(frames, 2);  // parent and its third child
  }
  EXPECT_EQ(frames, 0);  // scheduler destruction destroyed both frames
}
