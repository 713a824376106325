// Message bus: registration, removal and synchronous delivery over snapshot chains.
#include "core/message_center.h"

#include <algorithm>

namespace qm {

std::map<int32_t, std::shared_ptr<const MessageCenter::Chain>>& MessageCenter::dicMessages() {
  static std::map<int32_t, std::shared_ptr<const Chain>> messages;
  return messages;
}

void MessageCenter::AddMsgListener(int32_t messageType, DelMessageDelivery handler) {
  auto& slot = dicMessages()[messageType];
  auto chain = slot ? std::make_shared<Chain>(*slot) : std::make_shared<Chain>();
  chain->push_back(std::move(handler));
  slot = std::move(chain);
}

void MessageCenter::RemoveMsgListener(int32_t messageType, const DelMessageDelivery& handler) {
  auto& messages = dicMessages();
  auto it = messages.find(messageType);
  if (it == messages.end() || !it->second) return;
  const Chain& old = *it->second;
  auto last = std::find(old.rbegin(), old.rend(), handler);
  if (last == old.rend()) return;
  auto chain = std::make_shared<Chain>(old);
  chain->erase(chain->begin() + (std::distance(last, old.rend()) - 1));
  it->second = std::move(chain);
}

void MessageCenter::RemoveMsgListener(int32_t messageType) {
  dicMessages().erase(messageType);
}

void MessageCenter::RemoveAllMsgListener() {
  dicMessages().clear();
}

void MessageCenter::SendMessage(int32_t messageType, const KeyValuesUpdate& kv) {
  auto& messages = dicMessages();
  auto it = messages.find(messageType);
  if (it == messages.end() || !it->second || it->second->empty()) return;
  std::shared_ptr<const Chain> snapshot = it->second;
  for (const DelMessageDelivery& handler : *snapshot) handler(kv);
}

void MessageCenter::SendMessage(int32_t messageType, int32_t msgName, std::any msgContent) {
  SendMessage(messageType, KeyValuesUpdate(msgName, std::move(msgContent)));
}

size_t MessageCenter::ListenerCount(int32_t messageType) {
  auto& messages = dicMessages();
  auto it = messages.find(messageType);
  return it == messages.end() || !it->second ? 0 : it->second->size();
}

bool MessageCenter::HasEntry(int32_t messageType) {
  return dicMessages().count(messageType) != 0;
}

}  // namespace qm
