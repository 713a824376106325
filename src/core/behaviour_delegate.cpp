// Lifecycle and pointer forwarding components.
#include "core/behaviour_delegate.h"

#include "engine/engine.h"

namespace qm {

EventTriggerListener* EventTriggerListener::Get(eng::Node* node) {
  if (!node) return nullptr;
  if (auto* l = node->Get<EventTriggerListener>()) return l;
  return node->Add<EventTriggerListener>();
}

void EventTriggerListener::Update(const eng::Time&) {
  eng::Engine* engine = eng::Engine::Current();
  if (onUpdateSelect && engine && engine->Input().Selected() == GetNode()) onUpdateSelect(GetNode());
}

}  // namespace qm
