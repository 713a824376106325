// The task runner's tasks and its queue worker on the engine's task scheduler.
#include "core/task_runner.h"

#include <exception>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"

namespace qm {
namespace {

TaskRunner*& Stored() {
  static TaskRunner* instance = nullptr;
  return instance;
}

// A failing action is logged and goes no further, with or without a scheduler around it.
void RunGuarded(const TaskRunner::Action& action, const char* what) {
  try {
    action();
  } catch (const std::exception& e) {
    eng::Log::Error(std::string(what) + " failed: " + e.what());
  } catch (...) {
    eng::Log::Error(std::string(what) + " failed: unknown exception");
  }
}

eng::Task RunNow(TaskRunner::Action action) {
  if (!action) {
    co_await eng::NextFrame();
    co_return;
  }
  RunGuarded(action, "Task");
}

eng::Task AfterEndOfFrame(TaskRunner::Action action) {
  co_await eng::WaitEndOfFrame();
  if (action) action();
}

eng::Task AfterSeconds(float delay, TaskRunner::Action action) {
  co_await eng::WaitSeconds(delay);
  if (action) action();
}

}  // namespace

TaskRunner::~TaskRunner() {
  if (Stored() == this) Stored() = nullptr;
}

TaskRunner* TaskRunner::Instance() {
  if (Stored()) return Stored();
  eng::Engine* engine = eng::Engine::Current();
  if (!engine) {
    eng::Log::Error("TaskRunner needs a running engine");
    return nullptr;
  }
  eng::Node* node = engine->GetWorld().CreateNode("TaskRunner");
  node->SetPersistent(true);
  Stored() = node->Add<TaskRunner>();
  return Stored();
}

eng::TaskScheduler* TaskRunner::Scheduler() {
  if (scheduler_) return scheduler_;
  if (eng::Engine* engine = eng::Engine::Current()) return &engine->Tasks();
  eng::Log::Error("TaskRunner has no task scheduler");
  return nullptr;
}

eng::TaskHandle TaskRunner::ExcuteTask(Action action) {
  eng::TaskScheduler* s = Scheduler();
  if (!s) {
    if (action) RunGuarded(action, "Task");
    return {};
  }
  return s->Start(RunNow(std::move(action)), this);
}

eng::TaskHandle TaskRunner::WaitForEndOfFrame(Action action) {
  eng::TaskScheduler* s = Scheduler();
  return s ? s->Start(AfterEndOfFrame(std::move(action)), this) : eng::TaskHandle();
}

eng::TaskHandle TaskRunner::WaitForSeconds(float delay, Action action) {
  eng::TaskScheduler* s = Scheduler();
  return s ? s->Start(AfterSeconds(delay, std::move(action)), this) : eng::TaskHandle();
}

void TaskRunner::QueueWaitForSeconds(float delay, Action action) {
  Enqueue({false, delay, std::move(action)});
}

void TaskRunner::QueueWaitForEndOfFrame(Action action) {
  Enqueue({true, 0, std::move(action)});
}

void TaskRunner::Enqueue(Queued item) {
  taskQueue.push_back(std::move(item));
  if (excutingQueue) return;
  eng::TaskScheduler* s = Scheduler();
  if (!s) return;
  excutingQueue = true;
  s->Start(Worker(), this);
}

eng::Task TaskRunner::Worker() {
  const uint64_t generation = queueGeneration_;
  for (;;) {
    // StopAll from inside an action: this worker is finished and a new one may own the queue.
    if (generation != queueGeneration_) co_return;
    if (taskQueue.empty()) {
      excutingQueue = false;
      co_return;
    }
    Queued item = std::move(taskQueue.front());
    taskQueue.pop_front();
    if (item.endOfFrame)
      co_await eng::WaitEndOfFrame();
    else
      co_await eng::WaitSeconds(item.delay);
    // A failing action must not end the worker: the rest of the queue would never run.
    if (item.action) RunGuarded(item.action, "Queued task");
  }
}

void TaskRunner::Stop(eng::TaskHandle handle) {
  if (!handle) return;
  if (eng::TaskScheduler* s = Scheduler()) s->Stop(handle);
}

void TaskRunner::StopAll() {
  if (eng::TaskScheduler* s = Scheduler()) s->StopOwnedBy(this);
  taskQueue.clear();
  excutingQueue = false;
  ++queueGeneration_;
}

void TaskRunner::OnDisable() {
  StopAll();
}

void TaskRunner::OnDestroy() {
  StopAll();
  if (Stored() == this) Stored() = nullptr;
}

}  // namespace qm
