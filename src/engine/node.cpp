// Nodes, component hooks, deferred destruction and scene loading.
#include "engine/node.h"

#include <algorithm>
#include <exception>
#include <set>

#include "engine/log.h"

namespace eng {
namespace {

// A throwing hook is logged and the frame goes on: one faulty component must not end the game.
template <typename Fn>
void Guard(Component& c, const char* hook, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Error(std::string(c.Kind()) + "." + hook + " failed: " + e.what());
  } catch (...) {
    Log::Error(std::string(c.Kind()) + "." + hook + " failed");
  }
}

Node* FindByPath(Node* from, std::string_view path) {
  Node* node = from;
  while (node && !path.empty()) {
    size_t slash = path.find('/');
    std::string_view segment = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    Node* next = nullptr;
    for (size_t i = 0; i < node->ChildCount() && !next; ++i) {
      Node* child = node->Child(i);
      if (!child->IsDestroyed() && child->Name() == segment) next = child;
    }
    node = next;
  }
  return node;
}

}  // namespace

// ---- Component ----

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!node_ || !awoken_ || removed_ || !node_->ActiveInHierarchy() || node_->GetWorld().Building()) return;
  if (enabled)
    Guard(*this, "OnEnable", [&] { OnEnable(); });
  else
    Guard(*this, "OnDisable", [&] { OnDisable(); });
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && !removed_ && node_ && node_->ActiveInHierarchy();
}

// ---- Node ----

Node::~Node() = default;

std::vector<std::unique_ptr<Node>>& Node::Siblings() {
  return parent_ ? parent_->children_ : world_->roots_;
}

void Node::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Node::RefreshActive(bool parentActive) {
  bool now = activeSelf_ && parentActive;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (!world_->Building() && !destroyed_) {
    world_->FireEnable(*this, now);
    if (!now && world_->onNodeDeactivated) world_->onNodeDeactivated(*this);
  }
  // By index: a hook may add or move children.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(activeInHierarchy_);
}

bool Node::Persistent() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  return n->persistent_;
}

void Node::SetPersistent(bool persistent) {
  Node* n = this;
  while (n->parent_) n = n->parent_;
  n->persistent_ = persistent;
}

bool Node::IsDescendantOf(const Node* ancestor) const {
  for (const Node* n = this; n; n = n->parent_)
    if (n == ancestor) return true;
  return false;
}

void Node::SetParent(Node* parent, int index) {
  if (parent && parent->IsDescendantOf(this)) {
    Log::Error("cannot move a node under itself: " + name_);
    return;
  }
  auto& from = Siblings();
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
  std::unique_ptr<Node> self = std::move(*it);
  from.erase(it);
  parent_ = parent;
  auto& to = Siblings();
  if (index < 0 || index > static_cast<int>(to.size())) index = static_cast<int>(to.size());
  to.insert(to.begin() + index, std::move(self));
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

int Node::SiblingIndex() const {
  auto& sib = const_cast<Node*>(this)->Siblings();
  for (size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) return static_cast<int>(i);
  return -1;
}

void Node::SetSiblingIndex(int index) {
  auto& sib = Siblings();
  int from = SiblingIndex();
  index = std::clamp(index, 0, static_cast<int>(sib.size()) - 1);
  if (from == index) return;
  std::unique_ptr<Node> self = std::move(sib[from]);
  sib.erase(sib.begin() + from);
  sib.insert(sib.begin() + index, std::move(self));
}

Node* Node::Find(std::string_view path) const {
  Node* self = const_cast<Node*>(this);
  if (Node* n = FindByPath(self, path)) return n;
  for (auto& child : children_) {
    if (child->destroyed_) continue;
    if (Node* n = child->Find(path)) return n;
  }
  return nullptr;
}

std::string Node::Path() const {
  return parent_ ? parent_->Path() + "/" + name_ : name_;
}

Component* Node::AddComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->node_ = this;
  kinds_ |= c->EngineKinds();
  components_.push_back(std::move(component));
  if (!world_->Building() && ActiveInHierarchy()) {
    c->awoken_ = true;
    Guard(*c, "Awake", [&] { c->Awake(); });
    if (c->enabled_ && !c->removed_) Guard(*c, "OnEnable", [&] { c->OnEnable(); });
  }
  return c;
}

void Node::RemoveComponent(Component* component) {
  if (!component || component->node_ != this || component->removed_) return;
  if (component->awoken_ && component->enabled_ && ActiveInHierarchy())
    Guard(*component, "OnDisable", [&] { component->OnDisable(); });
  component->removed_ = true;
  Guard(*component, "OnDestroy", [&] { component->OnDestroy(); });
  world_->hasRemovedComponents_ = true;
}

Component* Node::GetByKind(std::string_view kind) const {
  for (auto& c : components_)
    if (!c->removed_ && kind == c->Kind()) return c.get();
  return nullptr;
}

void Node::Destroy() {
  if (destroyed_) return;
  MarkDestroyed();
  world_->pendingDestroy_.push_back(this);
}

void Node::MarkDestroyed() {
  destroyed_ = true;
  for (auto& child : children_) child->MarkDestroyed();
}

// ---- World ----

World::~World() = default;

Node* World::CreateNode(std::string name, Node* parent) {
  std::unique_ptr<Node> node(new Node(*this, std::move(name)));
  Node* n = node.get();
  n->parent_ = parent;
  n->Siblings().push_back(std::move(node));
  n->activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
  return n;
}

Node* World::Find(std::string_view path) const {
  if (path.empty()) return nullptr;
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  for (auto& root : roots_)
    if (!root->destroyed_ && root->name_ == first)
      if (Node* n = FindByPath(root.get(), rest)) return n;
  for (auto& root : roots_)
    if (!root->destroyed_)
      if (Node* n = root->Find(path)) return n;
  return nullptr;
}

void World::ForEachNode(const std::function<void(Node&)>& fn, bool includeInactive) const {
  std::function<void(Node&)> visit = [&](Node& n) {
    if (n.destroyed_ || (!includeInactive && !n.ActiveInHierarchy())) return;
    fn(n);
    for (size_t i = 0; i < n.children_.size(); ++i) visit(*n.children_[i]);
  };
  for (size_t i = 0; i < roots_.size(); ++i) visit(*roots_[i]);
}

Node* World::FindWithTag(std::string_view tag) const {
  auto all = FindAllWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

std::vector<Node*> World::FindAllWithTag(std::string_view tag) const {
  std::vector<Node*> out;
  ForEachNode(
      [&](Node& n) {
        if (n.tag_ == tag) out.push_back(&n);
      },
      false);
  return out;
}

std::vector<Component*> World::FindByKind(std::string_view kind, bool includeInactive) const {
  std::vector<Component*> out;
  ForEachNode(
      [&](Node& n) {
        for (auto& c : n.components_)
          if (!c->removed_ && kind == c->Kind()) out.push_back(c.get());
      },
      includeInactive);
  return out;
}

void World::RegisterScene(const std::string& name, SceneBuilder builder) {
  scenes_[name] = std::move(builder);
}

bool World::LoadScene(const std::string& name) {
  if (!HasScene(name)) {
    Log::Error("unknown scene: " + name);
    return false;
  }
  pendingScene_ = name;
  return true;
}

void World::FireEnable(Node& node, bool enabled) {
  for (size_t i = 0; i < node.components_.size(); ++i) {
    Component* c = node.components_[i].get();
    if (c->removed_) continue;
    if (enabled && !c->awoken_) {
      c->awoken_ = true;
      Guard(*c, "Awake", [&] { c->Awake(); });
    }
    if (!c->awoken_ || !c->enabled_ || c->removed_) continue;
    if (enabled)
      Guard(*c, "OnEnable", [&] { c->OnEnable(); });
    else
      Guard(*c, "OnDisable", [&] { c->OnDisable(); });
  }
}

void World::Wake(Node& node) {
  if (!node.ActiveInHierarchy()) return;
  FireEnable(node, true);
  for (size_t i = 0; i < node.children_.size(); ++i) Wake(*node.children_[i]);
}

void World::EndBuild(Node* root) {
  if (building_ > 0) --building_;
  if (!building_ && root) {
    // The tree was built with hooks held back; bring the active-in-hierarchy cache up to date
    // (the root may have been placed under an inactive parent) and wake it.
    std::function<void(Node&, bool)> refresh = [&](Node& n, bool parentActive) {
      n.activeInHierarchy_ = n.activeSelf_ && parentActive;
      for (auto& c : n.children_) refresh(*c, n.activeInHierarchy_);
    };
    refresh(*root, root->parent_ ? root->parent_->activeInHierarchy_ : true);
    Wake(*root);
  }
}

void World::Collect(std::vector<Component*>& out) const {
  // Plain recursion: this runs twice a frame over the whole tree.
  struct Walk {
    static void Visit(const Node& n, std::vector<Component*>& out) {
      if (!n.ActiveInHierarchy()) return;
      for (auto& c : n.components_)
        if (c->enabled_ && !c->removed_ && c->awoken_) out.push_back(c.get());
      for (auto& child : n.children_) Visit(*child, out);
    }
  };
  for (auto& root : roots_) Walk::Visit(*root, out);
}

void World::Update(const Time& time) {
  std::vector<Component*> list;
  Collect(list);
  ++updating_;
  for (Component* c : list) {
    // An earlier update may have switched this one off; destruction waits for the frame's end.
    if (!c->IsActiveAndEnabled()) continue;
    if (!c->started_) {
      c->started_ = true;
      Guard(*c, "Start", [&] { c->Start(); });
      if (!c->IsActiveAndEnabled()) continue;
    }
    Guard(*c, "Update", [&] { c->Update(time); });
  }
  --updating_;
}

void World::LateUpdate(const Time& time) {
  std::vector<Component*> list;
  Collect(list);
  ++updating_;
  for (Component* c : list)
    if (c->started_ && c->IsActiveAndEnabled()) Guard(*c, "LateUpdate", [&] { c->LateUpdate(time); });
  --updating_;
}

void World::NotifyDestroy(Node& node) {
  bool wasActive = node.activeInHierarchy_;
  for (size_t i = 0; i < node.components_.size(); ++i) {
    Component* c = node.components_[i].get();
    if (c->removed_) continue;
    if (wasActive && c->awoken_ && c->enabled_) Guard(*c, "OnDisable", [&] { c->OnDisable(); });
    Guard(*c, "OnDestroy", [&] { c->OnDestroy(); });
  }
  node.activeInHierarchy_ = false;
  if (onNodeDestroyed) onNodeDestroyed(node);
  for (size_t i = 0; i < node.children_.size(); ++i) NotifyDestroy(*node.children_[i]);
}

void World::DestroyImmediate(Node* node) {
  if (!node) return;
  node->Destroy();
  // Inside an update the node's components may still be on the frame's list: wait.
  if (updating_ == 0) ProcessPending();
}

void World::Discard(Node* node) {
  if (!node) return;
  auto& sib = node->Siblings();
  auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == node; });
  if (it != sib.end()) sib.erase(it);
}

void World::ProcessPending() {
  if (updating_ > 0) return;
  while (!pendingDestroy_.empty()) {
    std::vector<Node*> batch;
    batch.swap(pendingDestroy_);
    // Keep only the tops: a node whose ancestor is also queued goes with that ancestor.
    std::set<Node*> queued(batch.begin(), batch.end());
    std::vector<Node*> tops;
    for (Node* n : batch) {
      bool covered = false;
      for (Node* p = n->parent_; p && !covered; p = p->parent_) covered = queued.count(p) > 0;
      if (!covered) tops.push_back(n);
    }
    for (Node* n : tops) {
      NotifyDestroy(*n);
      auto& sib = n->Siblings();
      auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == n; });
      if (it != sib.end()) sib.erase(it);
    }
  }
  if (hasRemovedComponents_) {
    hasRemovedComponents_ = false;
    std::function<void(Node&)> sweep = [&](Node& n) {
      std::erase_if(n.components_, [](auto& c) { return c->removed_; });
      for (auto& child : n.children_) sweep(*child);
    };
    for (auto& root : roots_) sweep(*root);
  }
  if (!pendingScene_.empty()) {
    std::string name;
    name.swap(pendingScene_);
    for (auto& root : roots_)
      if (!root->persistent_) root->Destroy();
    ProcessPending();
    activeScene_ = name;
    scenes_[name](*this);
    ProcessPending();
    sceneLoaded.Invoke(name);
  }
}

}  // namespace eng
