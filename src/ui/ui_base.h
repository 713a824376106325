// The base class of every form: its view, name and descriptor, the pop-ups bound and linked
// to it, its callbacks, the lifecycle the form manager drives, and child lookups for Attach.
//
// A form is a plain object made with std::make_shared (the manager's registry and stacks share
// it); its view is a node tree the manager instantiates for it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/message_center.h"
#include "engine/components.h"
#include "engine/node.h"
#include "ui/ui_type.h"

namespace qm {

class UIBase : public std::enable_shared_from_this<UIBase> {
 public:
  using Action = std::function<void()>;
  UIBase();
  virtual ~UIBase();
  UIBase(const UIBase&) = delete;
  UIBase& operator=(const UIBase&) = delete;

  eng::Node* root = nullptr;  // top node of the view; empty until the manager attaches one
  bool shouldHide = false;
  std::string uiName;
  std::vector<std::shared_ptr<UIBase>> BindedPopUpUIForm;
  std::vector<std::shared_ptr<UIBase>> LinkedPopUpUIForm;
  bool IsMannullyRefresh = false;
  std::vector<std::string> timerList;

  UIType& CurrentUIType() { return _currentUIType; }
  const UIType& CurrentUIType() const { return _currentUIType; }

  // Lifecycle.
  virtual void Show();
  virtual void Update() {}
  virtual void Hide();
  virtual void Redisplay();
  virtual void OnDestroyRoot();
  virtual void Destroy();
  virtual void FadOutClose(Action closeAction);
  virtual void Close();

  bool CreateAndAttachRoot(const std::string& rootName);
  void CloseAndClearLinkedUI();
  void BackAView();
  void AddToUIStack(const std::string& rootName);
  void RefreshCurrentView() { Redisplay(); }
  bool IsShowing() const { return root && !root->IsDestroyed() && root->ActiveSelf(); }

  void BindUIForm(std::shared_ptr<UIBase> uiBase);
  void UnbindUIForm(const std::shared_ptr<UIBase>& uiBase);
  void LinkUIForm(std::shared_ptr<UIBase> uiBase);

  void SetRedisplayAction(Action a) { _redisplayAction = std::move(a); }
  void SetDestroyAction(Action a) { _destroyAction = std::move(a); }
  void SetOnDestroyAction(Action a) { _onDestroyAction = std::move(a); }

  // Child lookups below the view's top node, or below parent when one is given.
  eng::Node* FindAChild(const std::string& name) const { return FindAChild(root, name); }
  eng::Node* FindAChild(eng::Node* parent, const std::string& name) const;
  template <typename T>
  T* FindAChild(const std::string& name) const {
    return FindAChild<T>(root, name);
  }
  template <typename T>
  T* FindAChild(eng::Node* parent, const std::string& name) const {
    eng::Node* n = FindAChild(parent, name);
    return n ? n->Get<T>() : nullptr;
  }
  eng::Component* FindAChildByType(const std::string& name, const std::string& componentType) const;
  eng::Button* AddBtnListener(const std::string& name, Action call, bool clearFirst = true) {
    return AddBtnListener(root, name, std::move(call), clearFirst);
  }
  eng::Button* AddBtnListener(eng::Node* parent, const std::string& name, Action call,
                              bool clearFirst = true);
  // The picture by its resource path (a sprite from iResourceManager::LoadSprite).
  eng::Image* SetImage(const std::string& name, const std::string& sprite) {
    return SetImage(root, name, sprite);
  }
  eng::Image* SetImage(eng::Node* parent, const std::string& name, const std::string& sprite);
  eng::Text* SetText(const std::string& name, const std::string& content) {
    return SetText(root, name, content);
  }
  eng::Text* SetText(eng::Node* parent, const std::string& name, const std::string& content);
  eng::Node* SetActive(const std::string& name, bool active) { return SetActive(root, name, active); }
  eng::Node* SetActive(eng::Node* parent, const std::string& name, bool active);
  void SetRootActive(bool value);
  // The form's class name; screens override it to give their own.
  virtual std::string GetTypeName() const { return "UIBase"; }

  // The message bus.
  void SendMsg(int32_t msgType, int32_t msgName, std::any msgContent) {
    MessageCenter::SendMessage(msgType, msgName, std::move(msgContent));
  }
  void SendMsg(int32_t msgType, int32_t msgName) { MessageCenter::SendMessage(msgType, msgName); }
  void ReceiveMsg(int32_t messageType, DelMessageDelivery handler) {
    MessageCenter::AddMsgListener(messageType, std::move(handler));
  }
  void RemoveMsgListener(int32_t msgType, const DelMessageDelivery& handler) {
    MessageCenter::RemoveMsgListener(msgType, handler);
  }

  // A number fixed for the object's life and unique among the forms of a run: the suffix of
  // a duplicate pop-up's "&&" name.
  int64_t HashCode() const { return hashCode_; }

 private:
  friend class UIManager;
  void PlaceMask();
  void RemoveMask();
  UIType _currentUIType;
  Action _redisplayAction, _destroyAction, _onDestroyAction;
  int64_t hashCode_;
};

}  // namespace qm
