// The task runner on the real engine: when actions run, cancelling, the one-after-another
// queue and the runner's own lifetime.
#include "core/task_runner.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "support/harness.h"

using qm::TaskRunner;

class TaskRunnerTest : public ::testing::Test {
 protected:
  qmtest::Harness h;
  TaskRunner* runner = TaskRunner::Instance();
  double Now() { return h.Engine().GetTime().GameTime(); }
};

TEST_F(TaskRunnerTest, OneRunnerOnAPersistentNodeRemadeAfterDestruction) {
  ASSERT_NE(runner, nullptr);
  EXPECT_EQ(TaskRunner::Instance(), runner);
  EXPECT_EQ(TaskRunner::GetInstance(nullptr), runner);
  EXPECT_TRUE(runner->GetNode()->Persistent());
  eng::Node* other = h.World().CreateNode("other");
  EXPECT_EQ(TaskRunner::GetInstance(other), nullptr);
  runner->GetNode()->Destroy();
  h.Frames(1);
  TaskRunner* again = TaskRunner::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetNode()->Name(), "TaskRunner");
  EXPECT_FALSE(again->GetNode()->IsDestroyed());
}

TEST_F(TaskRunnerTest, ExcuteRunsInsideTheCallAndSurvivesAFailingAction) {
  int ran = 0;
  runner->ExcuteTask([&] { ++ran; });
  EXPECT_EQ(ran, 1);
  runner->ExcuteTask([] { throw std::runtime_error("bad action"); });
  EXPECT_TRUE(h.Log().Contains(eng::LogLevel::Error, "bad action"));
  eng::TaskHandle idle = runner->ExcuteTask(nullptr);  // waits one frame
  EXPECT_TRUE(h.Engine().Tasks().IsRunning(idle));
  h.Frames(1);
  EXPECT_FALSE(h.Engine().Tasks().IsRunning(idle));
}

TEST_F(TaskRunnerTest, WaitsRunLaterAndStopCancels) {
  int zero = 0, stopped = 0, done = 0, eof = 0;
  runner->WaitForSeconds(0, [&] { ++zero; });
  EXPECT_EQ(zero, 0);  // not inside the call
  eng::TaskHandle cancel = runner->WaitForSeconds(0.5f, [&] { ++stopped; });
  eng::TaskHandle finish = runner->WaitForSeconds(0.1f, [&] { ++done; });
  runner->WaitForEndOfFrame([&] { ++eof; });
  h.Frames(1);
  EXPECT_EQ(zero, 1);
  EXPECT_EQ(eof, 1);
  runner->Stop(cancel);
  runner->Stop(eng::TaskHandle());
  h.Seconds(1);
  EXPECT_EQ(stopped, 0);
  EXPECT_EQ(done, 1);
  runner->Stop(finish);  // already ran: nothing happens
  EXPECT_EQ(done, 1);
  // No action: skipped when its time comes, and the task still ends.
  eng::TaskHandle empty = runner->WaitForSeconds(1, nullptr);
  h.Seconds(0.5);
  EXPECT_TRUE(h.Engine().Tasks().IsRunning(empty));
  h.Seconds(0.6);
  EXPECT_FALSE(h.Engine().Tasks().IsRunning(empty));
}

TEST_F(TaskRunnerTest, QueuedWaitsRunOneAfterAnother) {
  std::vector<double> at;
  double start = Now();
  runner->QueueWaitForSeconds(1, [&] { at.push_back(Now() - start); });
  runner->QueueWaitForSeconds(1, [&] { throw std::runtime_error("queued failure"); });
  runner->QueueWaitForSeconds(1, [&] { at.push_back(Now() - start); });
  runner->QueueWaitForEndOfFrame([&] { at.push_back(Now() - start); });
  EXPECT_TRUE(runner->excutingQueue);
  h.Seconds(3.5);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[0], 1, 0.02);
  EXPECT_NEAR(at[1], 3, 0.04);  // the failure did not stall the queue
  EXPECT_NEAR(at[2], 3, 0.04);
  EXPECT_TRUE(h.Log().Contains(eng::LogLevel::Error, "queued failure"));
  EXPECT_FALSE(runner->excutingQueue);
}

TEST_F(TaskRunnerTest, StopAllDropsQueuedTasksAndTheQueueStillWorksAfter) {
  int first = 0, second = 0, later = 0;
  runner->QueueWaitForSeconds(0.5f, [&] { ++first; });
  runner->QueueWaitForSeconds(0.5f, [&] { ++second; });
  runner->WaitForSeconds(0.2f, [&] { ++later; });
  runner->StopAll();
  EXPECT_TRUE(runner->taskQueue.empty());
  EXPECT_FALSE(runner->excutingQueue);
  h.Seconds(2);
  EXPECT_EQ(first + second + later, 0);
  // StopAll from inside a queued action, then queueing again: only the new item runs.
  runner->QueueWaitForSeconds(0.1f, [&] {
    runner->StopAll();
    runner->QueueWaitForSeconds(0.1f, [&] { ++later; });
  });
  runner->QueueWaitForSeconds(0.1f, [&] { ++second; });
  h.Seconds(1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(later, 1);
}

TEST_F(TaskRunnerTest, DeactivatingTheRunnerStopsItsTasks) {
  int ran = 0;
  runner->WaitForSeconds(0.2f, [&] { ++ran; });
  runner->QueueWaitForSeconds(0.2f, [&] { ++ran; });
  runner->QueueWaitForSeconds(0.2f, [&] { ++ran; });
  runner->GetNode()->SetActive(false);
  EXPECT_TRUE(runner->taskQueue.empty());
  EXPECT_FALSE(runner->excutingQueue);
  runner->GetNode()->SetActive(true);
  h.Seconds(1);
  EXPECT_EQ(ran, 0);
}

// With no engine there is no scheduler: the action still runs inside the call, and its failure
// is still caught and logged.
TEST(TaskRunnerWithoutEngine, ExcuteRunsAndCatchesAFailingAction) {
  ASSERT_EQ(eng::Engine::Current(), nullptr);
  eng::LogCapture log;
  TaskRunner runner;
  int ran = 0;
  runner.ExcuteTask([&] { ++ran; });
  EXPECT_EQ(ran, 1);
  EXPECT_NO_THROW(runner.ExcuteTask([] { throw std::runtime_error("bad action without engine"); }));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "bad action without engine"));
}
