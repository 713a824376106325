// Turns a node's lifecycle into plain actions: the form manager puts one on every form's view
// so the form hears when its view goes away.
#pragma once

#include <functional>
#include <memory>

#include "engine/node.h"

namespace qm {

class UIBase;

class BehaviourDelegate : public eng::Component {
 public:
  using Action = std::function<void()>;
  const char* Kind() const override { return "BehaviourDelegate"; }

  UIBase* uIBase = nullptr;
  // The form whose view this is, kept alive while the view exists: a form that nobody else
  // stores (a guide, a toast) still hears its view go and runs its closing code. Let go once
  // the destroyed action has run.
  std::shared_ptr<UIBase> keepAlive;
  Action _WhenCreated, _OnStart, _OnUpdate, _WhenActivated, _WhenDeactivated, _WhenDestroyed;

  void RegisterWhenCreated(Action a) { _WhenCreated = std::move(a); }
  void UnregisterWhenCreated() { _WhenCreated = nullptr; }
  void RegisterOnStart(Action a) { _OnStart = std::move(a); }
  void UnregisterOnStart() { _OnStart = nullptr; }
  void RegisterOnUpdate(Action a) { _OnUpdate = std::move(a); }
  void UnregisterOnUpdate() { _OnUpdate = nullptr; }
  void RegisterWhenActivated(Action a) { _WhenActivated = std::move(a); }
  void UnregisterWhenActivated() { _WhenActivated = nullptr; }
  void RegisterWhenDeactivated(Action a) { _WhenDeactivated = std::move(a); }
  void UnregisterWhenDeactivated() { _WhenDeactivated = nullptr; }
  void RegisterWhenDestroyed(Action a) { _WhenDestroyed = std::move(a); }
  void UnregisterWhenDestroyed() { _WhenDestroyed = nullptr; }

  void Awake() override { Run(_WhenCreated); }
  void Start() override { Run(_OnStart); }
  void Update(const eng::Time&) override { Run(_OnUpdate); }
  void OnEnable() override { Run(_WhenActivated); }
  void OnDisable() override { Run(_WhenDeactivated); }
  void OnDestroy() override {
    Run(_WhenDestroyed);
    keepAlive.reset();
  }

 private:
  static void Run(const Action& a) {
    if (a) a();
  }
};

// Forwards a node's pointer and selection events to handlers that take the node.
class EventTriggerListener : public eng::Component {
 public:
  using VoidDelegate = std::function<void(eng::Node*)>;
  const char* Kind() const override { return "EventTriggerListener"; }

  VoidDelegate onClick, onDown, onEnter, onExit, onUp, onSelect, onUpdateSelect;

  // The listener on the node; one is added when it has none.
  static EventTriggerListener* Get(eng::Node* node);

  bool HandlesPointer() const override { return true; }
  void OnPointerDown(const eng::PointerEvent&) override { Call(onDown); }
  void OnPointerUp(const eng::PointerEvent&) override { Call(onUp); }
  void OnPointerClick(const eng::PointerEvent&) override { Call(onClick); }
  void OnPointerEnter(const eng::PointerEvent&) override { Call(onEnter); }
  void OnPointerExit(const eng::PointerEvent&) override { Call(onExit); }
  void OnSelect() override { Call(onSelect); }
  // While selected, every frame (the engine's "update selected" moment).
  void Update(const eng::Time&) override;

 private:
  void Call(const VoidDelegate& d) {
    if (d) d(GetNode());
  }
};

}  // namespace qm
