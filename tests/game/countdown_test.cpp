// The countdown behind the level clock, the bomb and the revive offer: it runs on frame time,
// shows minutes and seconds, and calls back once at zero.
#include "game/countdown.h"

#include <gtest/gtest.h>

#include "engine/time.h"

namespace {

class CountdownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::WallClock::SetSource([] { return eng::WallClock::kUnixEpochTicks; });
  }
  void TearDown() override { eng::WallClock::SetSource(nullptr); }
};

TEST_F(CountdownTest, TextShowsMinutesAndSecondsOfTheTimeLeft) {
  struct Case {
    double seconds;
    const char* format;
    const char* text;
  };
  for (Case c : {Case{90, "{0}:{1}", "01:30"}, Case{57, "{0}:{1}", "00:57"}, Case{0.5, "{0}:{1}", "00:00"},
                 Case{3599, "{0}:{1}", "59:59"}, Case{3600 + 65, "{0}:{1}", "01:05"}, Case{23, "{1}", "23"},
                 Case{-4, "{0}:{1}", "00:00"}}) {
    qm::Countdown t;
    t.setTimeBySeconds(c.seconds);
    EXPECT_EQ(t.Text(c.format), c.text) << c.seconds;
  }
}

TEST_F(CountdownTest, CountsOnlyWhileRunningAndCallsBackOnceAtZero) {
  qm::Countdown t;
  int zero = 0, frames = 0;
  t.setCallback([&] { ++zero; });
  t.setUpdataCallback([&] { ++frames; });
  t.setTimeBySeconds(2);
  for (int i = 0; i < 60; ++i) t.Update(1.0 / 60);
  EXPECT_EQ(t.WholeSeconds(), 2);  // set, not started
  EXPECT_EQ(frames, 0);
  t.startTiming();
  for (int i = 0; i < 60; ++i) t.Update(1.0 / 60);
  EXPECT_EQ(t.Text("{0}:{1}"), "00:01");
  EXPECT_NEAR(t.getTime() / 10000.0, 1.0, 1e-3);
  t.stopTiming();
  t.Update(5);
  EXPECT_NEAR(t.getTime() / 10000.0, 1.0, 1e-3);
  t.startTiming();
  for (int i = 0; i < 200; ++i) t.Update(1.0 / 60);
  EXPECT_EQ(zero, 1);
  EXPECT_FALSE(t.timing());
  // The frame callback runs before each step, the last one included; 1/60 s truncates to
  // 166,666 ticks, so two seconds take 121 frames.
  EXPECT_EQ(frames, 121);
}

TEST_F(CountdownTest, TimeScaleAndRealTime) {
  qm::Countdown t;
  t.setTimeScale(2);
  t.startTimingBySeconds(10);
  t.Update(1);
  EXPECT_EQ(t.WholeSeconds(), 8);
  int64_t now = eng::WallClock::kUnixEpochTicks;
  eng::WallClock::SetSource([&] { return now; });
  qm::Countdown r;
  r.setReal(true);
  r.startTimingBySeconds(10);
  now += 3 * qm::Countdown::TICKS_PER_SECOND;
  r.Update(0);  // frame time does not matter, the wall clock does
  EXPECT_EQ(r.WholeSeconds(), 7);
}

}  // namespace
