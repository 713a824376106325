// The registry of persistent singleton nodes.
#include "core/tolvar_singleton.h"

#include <algorithm>

namespace qm {

void AllSceneSingletonSet::Forget(const eng::Node* node) {
  auto& nodes = DdolObjects();
  nodes.erase(std::remove(nodes.begin(), nodes.end(), node), nodes.end());
}

void AllSceneSingletonSet::DestroyAll() {
  auto nodes = DdolObjects();
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    if (!(*it)->IsDestroyed()) (*it)->Destroy();
  DdolObjects().clear();
}

namespace detail {
eng::World* RunningWorld(const char* who) {
  eng::Engine* engine = eng::Engine::Current();
  if (!engine) {
    eng::Log::Error(std::string(who) + ": no engine is running");
    return nullptr;
  }
  return &engine->GetWorld();
}
}  // namespace detail

}  // namespace qm
