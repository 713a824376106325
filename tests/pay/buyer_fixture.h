// A player with 1000 gold under the shipped configuration, and what the gold operations and
// the bus were asked to show: gold-gain screens and the level's gold refreshes.
#pragma once

#include <cstdint>
#include <vector>

#include "core/message_center.h"
#include "data/save_model.h"
#include "game/config.h"

namespace qmtest {

struct Buyer {
  Buyer() {
    qm::Config::Reset();
    qm::SaveModel::Reset();
    qm::MessageCenter::RemoveAllMsgListener();
    qm::Config::Instance().Init();
    qm::SaveModel::CreateSave();
    qm::SaveModel::GetPlayer().gold = 1000;
    qm::SaveModel::getGoldUI = [this](int32_t value) { goldScreens.push_back(value); };
    qm::MessageCenter::AddMsgListener(
        qm::MyMessageType::GAME_UI,
        qm::DelMessageDelivery(this, "gold", [this](const qm::KeyValuesUpdate& kv) {
          if (kv.Key() == qm::MyMessage::REFRESH_RES) refreshes.push_back(kv.IntValue().value_or(-1));
        }));
  }
  ~Buyer() {
    qm::MessageCenter::RemoveAllMsgListener();
    qm::SaveModel::Reset();
    qm::Config::Reset();
  }
  Buyer(const Buyer&) = delete;
  Buyer& operator=(const Buyer&) = delete;

  std::vector<int32_t> goldScreens;
  std::vector<int> refreshes;
};

}  // namespace qmtest
