// Tweens: easing curves on their own, value clocks, kills, loops, punches and sequences.
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using eng::Ease;
using eng::LoopType;
using eng::TweenManager;
using eng::TweenRef;

namespace {

struct FloatBox {
  float v = 0;
  std::function<float()> Get() {
    return [this] { return v; };
  }
  std::function<void(float)> Set() {
    return [this](float x) { v = x; };
  }
};

}  // namespace

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (Ease e : eng::kAllEases) {
    SCOPED_TRACE(static_cast<int>(e));
    EXPECT_NEAR(eng::Evaluate(e, 0), 0, 1e-6);
    EXPECT_NEAR(eng::Evaluate(e, 1), 1, 1e-6);
    EXPECT_NEAR(eng::Evaluate(e, -3), 0, 1e-6);  // clamped
    EXPECT_NEAR(eng::Evaluate(e, 7), 1, 1e-6);
  }
}

TEST(Easing, PlainCurvesRiseMonotonicallyOthersOvershootAsDesigned) {
  const Ease monotonic[] = {Ease::Linear,  Ease::InQuad,   Ease::OutQuad,    Ease::InOutQuad,
                            Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, Ease::InSine,
                            Ease::OutSine, Ease::InOutSine};
  for (Ease e : monotonic) {
    SCOPED_TRACE(static_cast<int>(e));
    float prev = 0;
    for (int i = 1; i <= 1000; ++i) {
      float v = eng::Evaluate(e, i / 1000.0f);
      ASSERT_GE(v, prev - 1e-6f) << i;
      prev = v;
    }
  }
  for (int i = 0; i <= 1000; ++i) {  // bounces stay between the ends
    float v = eng::Evaluate(Ease::OutBounce, i / 1000.0f);
    ASSERT_GE(v, -1e-6f);
    ASSERT_LE(v, 1 + 1e-6f);
  }
  auto extreme = [](Ease e, bool max) {
    float m = max ? -10.0f : 10.0f;
    for (int i = 0; i <= 1000; ++i)
      m = max ? std::max(m, eng::Evaluate(e, i / 1000.0f)) : std::min(m, eng::Evaluate(e, i / 1000.0f));
    return m;
  };
  EXPECT_GT(extreme(Ease::OutBack, true), 1.05f);
  EXPECT_LT(extreme(Ease::InBack, false), -0.05f);
  EXPECT_GT(extreme(Ease::OutElastic, true), 1.1f);
  EXPECT_NEAR(eng::Evaluate(Ease::InOutQuad, 0.5f), 0.5f, 1e-6);
  EXPECT_NEAR(eng::Evaluate(Ease::OutQuad, 0.5f), 0.75f, 1e-6);
}

TEST(Tween, AdvancesReadsStartAfterDelayAndCompletesOnce) {
  TweenManager m;
  FloatBox box;
  int done = 0;
  TweenRef t = m.To(box.Get(), box.Set(), 10.0f, 1.0f).SetDelay(0.5f).OnComplete([&] { ++done; });
  m.Update(0.25, 0.25);
  box.v = 2;  // changed during the delay: the tween starts from here
  m.Update(0.25, 0.25);
  EXPECT_FLOAT_EQ(box.v, 2);
  m.Update(0.5, 0.5);
  EXPECT_FLOAT_EQ(box.v, 6);
  EXPECT_TRUE(t.IsActive());
  m.Update(0.7, 0.7);
  EXPECT_FLOAT_EQ(box.v, 10);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(t.IsActive());
  m.Update(1, 1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(m.ActiveCount(), 0u);
}

TEST(Tween, KillWithAndWithoutCompleting) {
  TweenManager m;
  FloatBox a, b, c;
  int doneA = 0, doneB = 0, doneC = 0;
  TweenRef ta = m.To(a.Get(), a.Set(), 10.0f, 1.0f).OnComplete([&] { ++doneA; });
  TweenRef tb = m.To(b.Get(), b.Set(), 10.0f, 1.0f).OnComplete([&] { ++doneB; });
  m.To(c.Get(), c.Set(), 10.0f, 1.0f).SetTarget(&c).OnComplete([&] { ++doneC; });
  m.Update(0.3, 0.3);
  ta.Kill(false);
  tb.Kill(true);
  tb.Kill(true);
  m.Update(0.3, 0.3);
  EXPECT_FLOAT_EQ(a.v, 3);  // left where it was
  EXPECT_EQ(doneA, 0);
  EXPECT_FLOAT_EQ(b.v, 10);  // jumped to the end
  EXPECT_EQ(doneB, 1);
  EXPECT_FLOAT_EQ(c.v, 6);
  EXPECT_EQ(m.Kill(&a), 0);
  EXPECT_EQ(m.Kill(&c, true), 1);
  EXPECT_FLOAT_EQ(c.v, 10);
  EXPECT_EQ(doneC, 1);
  EXPECT_EQ(m.ActiveCount(), 0u);
  ta.Kill(true);  // an expired reference ignores the call
  EXPECT_EQ(doneA, 0);
}

TEST(Tween, IgnoringTimeScaleRunsOnRealTime) {
  TweenManager m;
  FloatBox scaled, real;
  m.To(scaled.Get(), scaled.Set(), 1.0f, 1.0f);
  m.To(real.Get(), real.Set(), 1.0f, 1.0f).SetIgnoreTimeScale();
  m.Update(0.0, 0.5);  // paused game
  EXPECT_FLOAT_EQ(scaled.v, 0);
  EXPECT_FLOAT_EQ(real.v, 0.5f);
}

TEST(Tween, LoopsRestartYoyoAndForever) {
  struct Case {
    int loops;
    LoopType type;
    std::vector<float> expected;  // after each 0.5 s step of a 0 -> 1 tween of 1 s
    bool completes;
  } cases[] = {
      {3, LoopType::Restart, {0.5f, 0, 0.5f, 0, 0.5f, 1}, true},
      {2, LoopType::Yoyo, {0.5f, 1, 0.5f, 0}, true},
      {3, LoopType::Yoyo, {0.5f, 1, 0.5f, 0, 0.5f, 1}, true},
      {-1, LoopType::Yoyo, {0.5f, 1, 0.5f, 0, 0.5f, 1, 0.5f, 0}, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.loops * 10 + static_cast<int>(c.type));
    TweenManager m;
    FloatBox box;
    int done = 0;
    TweenRef t = m.To(box.Get(), box.Set(), 1.0f, 1.0f).SetLoops(c.loops, c.type).OnComplete([&] { ++done; });
    for (float want : c.expected) {
      m.Update(0.5, 0.5);
      EXPECT_NEAR(box.v, want, 1e-5);
    }
    EXPECT_EQ(done, c.completes ? 1 : 0);
    EXPECT_EQ(t.IsActive(), !c.completes);
    if (!c.completes) {
      t.Kill(true);  // an endless loop completes to its end value
      EXPECT_FLOAT_EQ(box.v, 1);
      EXPECT_EQ(done, 1);
    }
  }
}

TEST(Tween, PunchSwingsAndReturnsToStart) {
  TweenManager m;
  eng::Vec2 pos{100, 50};
  float maxOffset = 0;
  int done = 0;
  m.Punch([&] { return pos; }, [&](eng::Vec2 v) { pos = v; }, eng::Vec2{20, 0}, 0.5f, 6, 0.5f)
      .OnComplete([&] { ++done; });
  for (int i = 0; i < 30; ++i) {
    m.Update(1.0 / 60, 1.0 / 60);
    maxOffset = std::max(maxOffset, std::abs(pos.x - 100));
    ASSERT_LE(std::abs(pos.x - 100), 20.0f);
    ASSERT_EQ(pos.y, 50);
  }
  EXPECT_GT(maxOffset, 5);
  EXPECT_EQ(pos, (eng::Vec2{100, 50}));
  EXPECT_EQ(done, 1);
}

TEST(Tween, VectorsAndColoursBlend) {
  TweenManager m;
  eng::Vec2 v{0, 10};
  eng::Color c{0, 0, 0, 255};
  m.To([&] { return v; }, [&](eng::Vec2 x) { v = x; }, eng::Vec2{10, 0}, 1.0f);
  m.To([&] { return c; }, [&](eng::Color x) { c = x; }, eng::Color{255, 100, 0, 0}, 1.0f);
  m.Update(0.5, 0.5);
  EXPECT_EQ(v, (eng::Vec2{5, 5}));
  EXPECT_EQ(c, (eng::Color{128, 50, 0, 128}));
  m.Update(0.5, 0.5);
  EXPECT_EQ(c, (eng::Color{255, 100, 0, 0}));
}

TEST(Sequence, PlaysItemsInTimeLineOrderAndLoops) {
  TweenManager m;
  FloatBox a, b, c;
  std::vector<std::string> events;
  auto note = [&](std::string s) { return [&events, s] { events.push_back(s); }; };
  auto seq = m.Sequence();
  seq.Append(m.To(a.Get(), a.Set(), 1.0f, 0.5f).OnComplete(note("a")))
      .Join(m.To(b.Get(), b.Set(), 1.0f, 0.25f).OnComplete(note("b")))
      .AppendInterval(0.25f)
      .AppendCallback(note("cb"))
      .Append(m.To(c.Get(), c.Set(), 2.0f, 0.5f).OnComplete(note("c")))
      .InsertCallback(0.1f, note("early"));
  seq.SetLoops(2, LoopType::Restart).OnComplete(note("seq"));
  EXPECT_FLOAT_EQ(seq.Duration(), 1.25f);
  EXPECT_EQ(m.ActiveCount(), 1u);  // the parts play only inside the sequence

  m.Update(0.3, 0.3);
  EXPECT_EQ(events, (std::vector<std::string>{"early", "b"}));
  EXPECT_NEAR(a.v, 0.6f, 1e-5);
  EXPECT_FLOAT_EQ(c.v, 0);  // not started yet
  m.Update(0.5, 0.5);       // 0.8: a done, interval over, callback at 0.75 fired
  EXPECT_EQ(events, (std::vector<std::string>{"early", "b", "a", "cb"}));
  EXPECT_NEAR(c.v, 0.2f, 1e-5);
  m.Update(0.5, 0.5);  // 1.3: first cycle over, second begun
  EXPECT_EQ(events, (std::vector<std::string>{"early", "b", "a", "cb", "c"}));
  EXPECT_NEAR(a.v, 0.1f, 1e-5);  // restarted from its first start value
  m.Update(2, 2);
  EXPECT_EQ(events,
            (std::vector<std::string>{"early", "b", "a", "cb", "c", "early", "b", "a", "cb", "c", "seq"}));
  EXPECT_FLOAT_EQ(a.v, 1);
  EXPECT_FLOAT_EQ(c.v, 2);
  EXPECT_EQ(m.ActiveCount(), 0u);
}

TEST(Sequence, KillWithCompletionRunsRemainingCallbacksOnce) {
  TweenManager m;
  FloatBox a;
  int cb = 0, done = 0;
  auto seq = m.Sequence();
  seq.Append(m.To(a.Get(), a.Set(), 5.0f, 1.0f)).AppendCallback([&] { ++cb; });
  seq.OnComplete([&] { ++done; });
  m.Update(0.2, 0.2);
  seq.Kill(true);
  seq.Kill(true);
  EXPECT_FLOAT_EQ(a.v, 5);
  EXPECT_EQ(cb, 1);
  EXPECT_EQ(done, 1);
}

TEST(Tween, CallbacksMayAddAndKillTweensDuringAnUpdate) {
  TweenManager m;
  FloatBox a, b, c;
  TweenRef tb = m.To(b.Get(), b.Set(), 1.0f, 1.0f);
  TweenRef tc;
  m.To(a.Get(), a.Set(), 1.0f, 0.1f).OnComplete([&] {
    tb.Kill();
    m.KillAll(true);
    tc = m.To(c.Get(), c.Set(), 1.0f, 1.0f);
  });
  m.Update(0.1, 0.1);
  EXPECT_FLOAT_EQ(c.v, 0);  // made during the update: first moves in the next one
  EXPECT_TRUE(tc.IsActive());
  m.Update(0.5, 0.5);
  EXPECT_FLOAT_EQ(c.v, 0.5f);
  EXPECT_FALSE(tb.IsActive());
}

TEST(Sequence, YoyoPlaysBackwardsWithoutRefiringAndNestsInAnother) {
  TweenManager m;
  FloatBox a, b;
  int cb = 0;
  auto inner = m.Sequence();
  inner.Append(m.To(a.Get(), a.Set(), 1.0f, 1.0f)).AppendCallback([&] { ++cb; });
  inner.SetLoops(2, LoopType::Yoyo);
  auto outer = m.Sequence();
  outer.Append(inner).Append(m.To(b.Get(), b.Set(), 4.0f, 1.0f));
  EXPECT_FLOAT_EQ(outer.Duration(), 3);
  const float expectA[] = {0.5f, 1, 0.5f, 0, 0, 0};
  const float expectB[] = {0, 0, 0, 0, 2, 4};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    m.Update(0.5, 0.5);
    EXPECT_NEAR(a.v, expectA[i], 1e-5);
    EXPECT_NEAR(b.v, expectB[i], 1e-5);
  }
  EXPECT_EQ(cb, 1);  // passed forwards once; the way back fires nothing
  EXPECT_EQ(m.ActiveCount(), 0u);
}
