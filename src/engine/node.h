// The scene graph: named nodes with rectangles and components, owned by a World that also
// knows the scenes, the nodes that survive scene loads and the deferred destruction queue.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render.h"
#include "engine/signal.h"
#include "engine/time.h"

namespace eng {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vec3&) const = default;
};

class Node;
class World;

// A pointer event as a component sees it: window pixels.
struct PointerEvent {
  Vec2 position;
  Node* target = nullptr;  // the node the event was delivered to
};

// Base of everything attached to a node. Hooks run only while the component is enabled and its
// node is active in the hierarchy; Start runs once, before the first Update.
class Component {
 public:
  virtual ~Component() = default;
  // The kind name used by the registry and templates ("Image", "Button", ...).
  virtual const char* Kind() const = 0;
  // Bits naming the engine kinds this component is (or derives from), so the per-frame walk can
  // skip nodes without asking each component; game kinds leave it 0.
  virtual uint32_t EngineKinds() const { return 0; }

  Node* GetNode() const { return node_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update(const Time& /*time*/) {}
  virtual void LateUpdate(const Time& /*time*/) {}
  virtual void OnDestroy() {}

  // Pointer routing: a component that handles the pointer makes its node the receiver of
  // presses on it or on any of its descendants without a handler of their own.
  virtual bool HandlesPointer() const { return false; }
  virtual void OnPointerDown(const PointerEvent& /*e*/) {}
  virtual void OnPointerUp(const PointerEvent& /*e*/) {}
  virtual void OnPointerClick(const PointerEvent& /*e*/) {}
  virtual void OnPointerEnter(const PointerEvent& /*e*/) {}
  virtual void OnPointerExit(const PointerEvent& /*e*/) {}
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
  // Keyboard play: the arrow keys may move the focus onto a node with a component that
  // accepts it, and Enter or Space then taps it as the pointer would.
  virtual bool AcceptsFocus() const { return false; }

 private:
  friend class Node;
  friend class World;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool removed_ = false;
};

// Rectangle data in the parent's units, y up: the pivot sits at the anchor reference point
// plus anchoredPosition; the size is sizeDelta plus the anchors' span of the parent.
struct RectData {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};
  float z = 0;
  Vec3 scale{1, 1, 1};
  Vec3 rotation;  // degrees; only z turns what is drawn
};

class Node {
 public:
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node();

  World& GetWorld() const { return *world_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_ && !destroyed_; }
  void SetActive(bool active);

  // Hidden marks helper nodes made by code (singleton holders) that tools should not list or
  // save; it changes nothing else. Persistent roots survive scene loads; marking a child
  // persistent marks its root.
  bool Hidden() const { return hidden_; }
  void SetHidden(bool hidden) { hidden_ = hidden; }
  bool Persistent() const;
  void SetPersistent(bool persistent);

  Node* Parent() const { return parent_; }
  // Moves the node under parent (nullptr: a root) at index (-1: last). Keeps rect data.
  void SetParent(Node* parent, int index = -1);
  size_t ChildCount() const { return children_.size(); }
  Node* Child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  bool IsDescendantOf(const Node* ancestor) const;  // true for the node itself
  // The path search below this node: first as a "/"-separated path of direct children
  // (inactive included, "" is the node itself), then the same search in each child in turn.
  Node* Find(std::string_view path) const;
  // "Root/Child/Leaf" from the top.
  std::string Path() const;

  RectData rect;
  Vec3 LocalPosition() const { return {rect.anchoredPosition.x, rect.anchoredPosition.y, rect.z}; }
  void SetLocalPosition(Vec3 p) {
    rect.anchoredPosition = {p.x, p.y};
    rect.z = p.z;
  }
  // Results of the last layout pass: the unrotated rectangle in window pixels and how many
  // window pixels one unit of this node's own space spans.
  const RectF& ScreenRect() const { return screenRect_; }
  Vec2 UnitScale() const { return unitScale_; }
  Vec2 ParentUnitScale() const { return parentUnitScale_; }

  // Components.
  template <typename T, typename... Args>
  T* Add(Args&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component* AddComponent(std::unique_ptr<Component> component);
  // Removal is deferred like destruction; the component stops receiving hooks at once.
  void RemoveComponent(Component* component);
  template <typename T>
  T* Get() const {
    for (auto& c : components_)
      if (!c->removed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  Component* GetByKind(std::string_view kind) const;
  template <typename T>
  T* GetInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (T* t = n->Get<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  // True when a component of one of these engine kinds may be attached (a quick pre-check).
  bool MayHave(uint32_t engineKinds) const { return (kinds_ & engineKinds) != 0; }

  // Deferred to the end of the frame; the node leaves lookups, updates and drawing at once.
  void Destroy();
  bool IsDestroyed() const { return destroyed_; }

 private:
  friend class World;
  Node(World& world, std::string name) : world_(&world), name_(std::move(name)) {}
  void RefreshActive(bool parentActive);
  void MarkDestroyed();
  std::vector<std::unique_ptr<Node>>& Siblings();

  World* world_;
  std::string name_, tag_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true, activeInHierarchy_ = true;
  bool hidden_ = false, persistent_ = false, destroyed_ = false;
  uint32_t kinds_ = 0;  // union of the components' EngineKinds
  RectF screenRect_;
  Vec2 unitScale_{1, 1}, parentUnitScale_{1, 1};
  friend class Compositor;
  friend class ScrollView;
};

class World {
 public:
  using SceneBuilder = std::function<void(World&)>;

  World() = default;
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Node* CreateNode(std::string name, Node* parent = nullptr);
  size_t RootCount() const { return roots_.size(); }
  Node* Root(size_t i) const { return i < roots_.size() ? roots_[i].get() : nullptr; }

  // The path search over the roots (see Node::Find); nullptr when absent.
  Node* Find(std::string_view path) const;
  Node* FindWithTag(std::string_view tag) const;  // active nodes only
  std::vector<Node*> FindAllWithTag(std::string_view tag) const;
  std::vector<Component*> FindByKind(std::string_view kind, bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> FindAll(bool includeInactive = false) const {
    std::vector<T*> out;
    ForEachNode(
        [&](Node& n) {
          for (auto& c : n.components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->removed_) out.push_back(t);
        },
        includeInactive);
    return out;
  }
  template <typename T>
  T* FindFirst(bool includeInactive = false) const {
    auto all = FindAll<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  // Depth-first in hierarchy order; destroyed nodes are skipped.
  void ForEachNode(const std::function<void(Node&)>& fn, bool includeInactive) const;

  // Scenes: builders registered by name. LoadScene takes effect at the end of the frame
  // (ProcessPending): every non-persistent root is destroyed, then the builder runs.
  void RegisterScene(const std::string& name, SceneBuilder builder);
  bool HasScene(const std::string& name) const { return scenes_.count(name) > 0; }
  bool LoadScene(const std::string& name);  // false (logged) for an unknown scene
  const std::string& ActiveScene() const { return activeScene_; }
  bool SceneLoadPending() const { return !pendingScene_.empty(); }
  Signal<const std::string&> sceneLoaded;

  // Frame steps, in the order the engine calls them.
  void Update(const Time& time);
  void LateUpdate(const Time& time);
  // Destroys queued nodes (OnDisable, then OnDestroy for every component of the subtree),
  // then performs a pending scene load.
  void ProcessPending();
  void DestroyImmediate(Node* node);
  // Removes a tree that was never woken (a failed build) without any hooks.
  void Discard(Node* node);

  // While building (a template), hooks wait; EndBuild wakes the finished tree.
  void BeginBuild() { ++building_; }
  void EndBuild(Node* root);
  bool Building() const { return building_ > 0; }

  // Told when a node leaves the active hierarchy or is destroyed, so that tasks owned by it
  // or its components can be stopped.
  std::function<void(Node&)> onNodeDeactivated;
  std::function<void(Node&)> onNodeDestroyed;

 private:
  friend class Node;
  friend class Component;
  void Wake(Node& node);
  void FireEnable(Node& node, bool enabled);
  void Collect(std::vector<Component*>& out) const;
  void NotifyDestroy(Node& node);

  std::vector<std::unique_ptr<Node>> roots_;
  std::vector<Node*> pendingDestroy_;
  bool hasRemovedComponents_ = false;
  std::map<std::string, SceneBuilder> scenes_;
  std::string activeScene_, pendingScene_;
  int building_ = 0;
  int updating_ = 0;
};

}  // namespace eng
