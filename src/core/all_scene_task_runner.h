// Whole routines for the run: a component singleton on a persistent node that starts
// resumable routines on the engine's scheduler and cancels them by handle.
#pragma once

#include <functional>

#include "core/tolvar_singleton.h"
#include "engine/tasks.h"

namespace qm {

class AllSceneTaskRunner : public TolvarSingleton<AllSceneTaskRunner> {
 public:
  const char* Kind() const override { return "AllSceneTaskRunner"; }
  eng::TaskHandle ExcuteTask(eng::Task routine);
  // Waits the game seconds, then runs the action when it is set.
  eng::TaskHandle WaitForAWhile(std::function<void()> action, float seconds);
  void Stop(eng::TaskHandle handle);
};

}  // namespace qm
