// Component singletons: TolvarSingleton lives once per run on a node that survives scene
// loads; TolvarSceneSingleton lives once per scene. Instance() finds the component in the
// running engine's world or creates a node for it. The first instance wins: a later one
// destroys its own node when it is created.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"

namespace qm {

// Every node that a TolvarSingleton registered on creation, in order of registration. A node
// leaves the list when it is destroyed, so the list never points at freed nodes.
class AllSceneSingletonSet {
 public:
  static std::vector<eng::Node*>& DdolObjects() {
    static std::vector<eng::Node*> nodes;
    return nodes;
  }
  static void Register(eng::Node* node) { DdolObjects().push_back(node); }
  static void Forget(const eng::Node* node);
  // Destroys every registered node, last registered first, then empties the list.
  static void DestroyAll();
};

namespace detail {
// The running world, or nullptr with an error line when no engine runs.
eng::World* RunningWorld(const char* who);
}  // namespace detail

template <typename T, bool kPersistent>
class ComponentSingleton : public eng::Component {
 public:
  static T* Instance() {
    if (Live()) return Ptr();
    eng::World* world = detail::RunningWorld("component singleton");
    if (!world) return nullptr;
    Ptr() = world->FindFirst<T>(true);
    if (!Live()) {
      eng::Node* node = world->CreateNode("Singleton");
      T* created = node->Add<T>();  // its creation hook stores it
      node->SetName(created->Kind());
      if (kPersistent) node->SetHidden(true);
      if (!Live()) Ptr() = created;
    }
    return Ptr();
  }
  static bool HasInstance() { return Live(); }

  void Awake() override { OnCreated(); }
  void OnDestroy() override { OnDestroyed(); }

  // The creation hook: with kPersistent the node is kept across scene loads and registered.
  virtual void OnCreated() {
    if (kPersistent) {
      GetNode()->SetPersistent(true);
      AllSceneSingletonSet::Register(GetNode());
    }
    if (Live() && Ptr() != this) {
      GetNode()->Destroy();
      return;
    }
    Ptr() = static_cast<T*>(this);
  }

 protected:
  // Any instance clears the shared pointer; the next Instance() finds the survivor again.
  virtual void OnDestroyed() { Ptr() = nullptr; }
  ~ComponentSingleton() override {
    if (Ptr() == this) Ptr() = nullptr;
    if (kPersistent && GetNode()) AllSceneSingletonSet::Forget(GetNode());
  }

 private:
  static T*& Ptr() {
    static T* instance = nullptr;
    return instance;
  }
  static bool Live() { return Ptr() && Ptr()->GetNode() && !Ptr()->GetNode()->IsDestroyed(); }
};

template <typename T>
using TolvarSingleton = ComponentSingleton<T, true>;
template <typename T>
using TolvarSceneSingleton = ComponentSingleton<T, false>;

}  // namespace qm
