// Stateless helpers on the view tree: child search by name or path, template instantiation by
// short name, texts, colours, pictures, button clicks, lists used as stacks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/components.h"
#include "engine/node.h"

namespace qm {

class TolvarHelper {
 public:
  // First the name as a "/"-path of direct children below parent ("" is parent itself), then
  // the same search below each child in turn.
  static eng::Node* FindTheChild(eng::Node* parent, const std::string& name) {
    return parent ? parent->Find(name) : nullptr;
  }
  template <typename T>
  static T* GetTheChildComponent(eng::Node* parent, const std::string& name) {
    eng::Node* n = FindTheChild(parent, name);
    return n ? n->Get<T>() : nullptr;
  }
  // The component whose kind is named ("Image", "Button", a game kind).
  static eng::Component* GetTheChildComponent(eng::Node* parent, const std::string& name,
                                              const std::string& kind) {
    eng::Node* n = FindTheChild(parent, name);
    return n ? n->GetByKind(kind) : nullptr;
  }
  // Makes child a child of parent at zero position, unit scale and no rotation.
  static void AddChildToParent(eng::Node* parent, eng::Node* child);
};

class ObjectExtentions {
 public:
  static eng::Node* FindAChild(eng::Node* parent, const std::string& name) {
    return TolvarHelper::FindTheChild(parent, name);
  }
  template <typename T>
  static T* FindAChild(eng::Node* parent, const std::string& name) {
    return TolvarHelper::GetTheChildComponent<T>(parent, name);
  }
  // The node's component of kind T; one is added when it has none; nullptr for nullptr.
  template <typename T>
  static T* AddComponent(eng::Node* node) {
    if (!node) return nullptr;
    if (T* t = node->Get<T>()) return t;
    return node->Add<T>();
  }
  template <typename T>
  static T* AddComponent(eng::Component* component) {
    if (!component) return nullptr;
    if (T* t = dynamic_cast<T*>(component)) return t;
    return AddComponent<T>(component->GetNode());
  }

  // Lists as stacks: the end is the top; an empty list gives an empty value.
  template <typename T>
  static void Push(std::vector<T>& list, T item) {
    list.push_back(std::move(item));
  }
  template <typename T>
  static T Pop(std::vector<T>& list) {
    if (list.empty()) return T{};
    T item = std::move(list.back());
    list.pop_back();
    return item;
  }
  template <typename T>
  static T Peek(const std::vector<T>& list) {
    return list.empty() ? T{} : list.back();
  }
};

class ViewUtils {
 public:
  // The template named by the path index (a name with "/" or "\" is the path), built at top
  // level; nullptr when there is none.
  static eng::Node* CreatePrefab(const std::string& name);
  // The same, then made a child of parent keeping the template's local position and scale.
  static eng::Node* CreatePrefabAndSetParent(eng::Node* parent, const std::string& name);

  // Each acts on the node FindTheChild finds below parent; a missing node does nothing.
  static void SetActive(eng::Node* parent, const std::string& path, bool active);
  static void SetText(eng::Node* parent, const std::string& path, const std::string& text);
  static void SetTextColor(eng::Node* parent, const std::string& path, float r, float g, float b, float a);
  // The picture of the node's image, by its name in the sprite index.
  static void SetImage(eng::Node* parent, const std::string& path, const std::string& sprite);
  // Replaces the button's click listeners with one running action; an exception thrown by
  // the action is logged and the game goes on.
  static eng::Button* AddButtonClick(eng::Node* parent, const std::string& path,
                                     std::function<void()> action);
  // Adds a click listener that catches and logs what the action throws.
  static void AddSafeClick(eng::Button& button, std::function<void()> action);

  // The waiting panel's shortcuts.
  static void ShowWaiting(const std::string& content = "", bool showLogoBg = false,
                          bool needDelayShow = false);
  static void RemoveWaiting();
  static void RemoveAllWaitings();

  // 32 lower-case hexadecimal digits of a new random 128-bit identifier.
  static std::string GenerateUUID();
};

}  // namespace qm
