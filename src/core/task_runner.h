// Deferred work for the whole run: run an action now, at the end of the frame or after some
// game seconds, one after another through a queue, and cancel it by handle. The runner is a
// component on its own node that survives scene loads.
#pragma once

#include <deque>
#include <functional>

#include "engine/node.h"
#include "engine/tasks.h"

namespace qm {

class TaskRunner : public eng::Component {
 public:
  using Action = std::function<void()>;

  // Tasks run on the given scheduler, or on the running engine's when none is given.
  explicit TaskRunner(eng::TaskScheduler* scheduler = nullptr) : scheduler_(scheduler) {}
  ~TaskRunner() override;
  const char* Kind() const override { return "TaskRunner"; }

  // The runner, made on first use (or after the last one was destroyed) on a new persistent
  // node of the running engine. nullptr, logged, when no engine runs.
  static TaskRunner* Instance();
  // For nullptr the shared runner; for a node, the runner attached to it (nullptr if none).
  static TaskRunner* GetInstance(std::nullptr_t) { return Instance(); }
  static TaskRunner* GetInstance(TaskRunner* runner) { return runner ? runner : Instance(); }
  static TaskRunner* GetInstance(eng::Node* node) { return node ? node->Get<TaskRunner>() : Instance(); }

  // Runs the action inside this call; a failure is logged and goes no further. Without an
  // action the task waits one frame and ends.
  eng::TaskHandle ExcuteTask(Action action);
  eng::TaskHandle WaitForEndOfFrame(Action action);
  // Game seconds; 0 still runs in a later frame.
  eng::TaskHandle WaitForSeconds(float delay, Action action);
  // Queued tasks run one after another, each wait starting when the one before has finished.
  void QueueWaitForSeconds(float delay, Action action);
  void QueueWaitForEndOfFrame(Action action);
  // An empty handle, or one whose action already ran, does nothing.
  void Stop(eng::TaskHandle handle);
  // Cancels every task of this runner and empties the queue.
  void StopAll();

  void OnDisable() override;
  void OnDestroy() override;

  // The queue is being worked through.
  bool excutingQueue = false;
  struct Queued {
    bool endOfFrame = false;
    float delay = 0;
    Action action;
  };
  std::deque<Queued> taskQueue;

 private:
  eng::TaskScheduler* Scheduler();
  void Enqueue(Queued item);
  eng::Task Worker();

  eng::TaskScheduler* scheduler_;
  uint64_t queueGeneration_ = 0;  // bumped by StopAll
};

}  // namespace qm
