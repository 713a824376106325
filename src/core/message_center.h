// The process-wide message bus: handlers register for a numeric message type and receive every
// message of that type sent while they are registered. Delivery is immediate; nothing is queued.
#pragma once

#include <any>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace qm {

// Channels.
struct MyMessageType {
  static constexpr int32_t GAME_UI = 100001;  // the level screen
  static constexpr int32_t HINT_UI = 100002;  // the message pop-up
};

// Keys. CLOSE and REFRESH_STAR share a value; they travel on different channels.
struct MyMessage {
  static constexpr int32_t TIME_OUT = 10001;      // GAME_UI: the bomb went off
  static constexpr int32_t REFRESH_RES = 10002;   // GAME_UI: gold was added; payload the amount (int)
  static constexpr int32_t CLOSE = 10003;         // HINT_UI: close the message on display
  static constexpr int32_t REFRESH_STAR = 10003;  // GAME_UI: a star reached the counter
};

// One message: a key and an optional payload (the game sends none or an int).
class KeyValuesUpdate {
 public:
  explicit KeyValuesUpdate(int32_t key, std::any values = {}) : _Key(key), _Values(std::move(values)) {}
  int32_t Key() const { return _Key; }
  const std::any& Values() const { return _Values; }
  // The payload when it is an int.
  std::optional<int> IntValue() const {
    if (const int* v = std::any_cast<int>(&_Values)) return *v;
    return std::nullopt;
  }

 private:
  int32_t _Key;
  std::any _Values;
};

// A handler with an identity: its target object and its operation. Two handlers for the same object
// and operation compare equal, so the one made to register can be re-made to unregister.
class DelMessageDelivery {
 public:
  using Fn = std::function<void(const KeyValuesUpdate&)>;

  // A member function of an object: identity is (object, member function). The function may belong
  // to a base class of the object's class.
  template <typename T, typename U>
  DelMessageDelivery(T* target, void (U::*method)(const KeyValuesUpdate&))
      : owner_(static_cast<U*>(target)), op_(Bytes('m', typeid(method).name(), &method, sizeof method)) {
    U* self = target;
    fn_ = [self, method](const KeyValuesUpdate& kv) { (self->*method)(kv); };
  }
  template <typename T, typename U>
  DelMessageDelivery(const T* target, void (U::*method)(const KeyValuesUpdate&) const)
      : owner_(static_cast<const U*>(target)),
        op_(Bytes('c', typeid(method).name(), &method, sizeof method)) {
    const U* self = target;
    fn_ = [self, method](const KeyValuesUpdate& kv) { (self->*method)(kv); };
  }
  // A plain function: identity is the function.
  explicit DelMessageDelivery(void (*function)(const KeyValuesUpdate&))
      : op_(Bytes('f', "", &function, sizeof function)), fn_(function) {}
  // Any callable, named by its owner and an operation name of the caller's choosing.
  DelMessageDelivery(const void* owner, std::string_view operation, Fn fn)
      : owner_(owner), op_(std::string("n") + std::string(operation)), fn_(std::move(fn)) {}

  void operator()(const KeyValuesUpdate& kv) const {
    if (fn_) fn_(kv);
  }
  bool operator==(const DelMessageDelivery& other) const {
    return owner_ == other.owner_ && op_ == other.op_;
  }

 private:
  static std::string Bytes(char kind, const char* type, const void* p, size_t n) {
    std::string s(1, kind);
    s += type;
    s.push_back('\0');
    s.append(static_cast<const char*>(p), n);
    return s;
  }

  const void* owner_ = nullptr;
  std::string op_;
  Fn fn_;
};

class MessageCenter {
 public:
  using Chain = std::vector<DelMessageDelivery>;

  // Appends the handler to the type's chain (a handler may be registered more than once).
  static void AddMsgListener(int32_t messageType, DelMessageDelivery handler);
  // Removes the last occurrence of the handler; the type's entry stays, possibly empty.
  static void RemoveMsgListener(int32_t messageType, const DelMessageDelivery& handler);
  // Removes the type's entry with all its handlers.
  static void RemoveMsgListener(int32_t messageType);
  static void RemoveAllMsgListener();

  // Calls the handlers registered when the send begins, in order. Handlers added or removed meanwhile
  // take effect from the next send. An exception from a handler ends the send and reaches the caller.
  static void SendMessage(int32_t messageType, const KeyValuesUpdate& kv);
  static void SendMessage(int32_t messageType, int32_t msgName, std::any msgContent = {});

  // Number of handlers registered for the type (0 when it has no entry).
  static size_t ListenerCount(int32_t messageType);
  static bool HasEntry(int32_t messageType);

 private:
  // Chains are never changed in place: a change installs a new chain, so a send in progress keeps
  // walking the one it started with.
  static std::map<int32_t, std::shared_ptr<const Chain>>& dicMessages();
};

}  // namespace qm
