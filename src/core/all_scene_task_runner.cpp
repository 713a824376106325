// Routine runner on the engine's scheduler; its tasks are owned by its node.
#include "core/all_scene_task_runner.h"

namespace qm {
namespace {

eng::Task Wait(std::function<void()> action, float seconds) {
  co_await eng::WaitSeconds(seconds);
  if (action) action();
}

eng::TaskScheduler* SchedulerOf(const char* who) {
  if (eng::Engine* engine = eng::Engine::Current()) return &engine->Tasks();
  eng::Log::Error(std::string(who) + " has no task scheduler");
  return nullptr;
}

}  // namespace

eng::TaskHandle AllSceneTaskRunner::ExcuteTask(eng::Task routine) {
  eng::TaskScheduler* s = SchedulerOf("AllSceneTaskRunner");
  return s ? s->Start(std::move(routine), GetNode()) : eng::TaskHandle();
}

eng::TaskHandle AllSceneTaskRunner::WaitForAWhile(std::function<void()> action, float seconds) {
  return ExcuteTask(Wait(std::move(action), seconds));
}

void AllSceneTaskRunner::Stop(eng::TaskHandle handle) {
  if (!handle) return;
  if (eng::TaskScheduler* s = SchedulerOf("AllSceneTaskRunner")) s->Stop(handle);
}

}  // namespace qm
