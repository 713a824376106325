// The gold-shortage screen (also the coin shop) and the gold-gain celebration.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/components.h"
#include "ui/ui_base.h"

namespace qm {

class GoldNotEnoughUI : public UIBase {
 public:
  // The shop attached last; the web shop closes it through this after a paid order.
  static std::weak_ptr<GoldNotEnoughUI> instance;
  static constexpr int kProducts = 5;

  static std::shared_ptr<GoldNotEnoughUI> Create();
  std::string GetTypeName() const override { return "GoldNotEnoughUI"; }

  eng::Text* goldText = nullptr;  // "Gold/Text"
  int32_t gold = 0;               // what the rewarded video pays: "adGold"

  void Init();
  void Redisplay() override;
  void Attach();
  void Refresh();
  void GetListPrice();
  void OnDestroyRoot() override;

  void OnClickADBtn();
  void OnClickIAP(int product);  // 1..5
  void OnClickRestore();
};

class GetGoldUI : public UIBase {
 public:
  static std::shared_ptr<GetGoldUI> Create(int32_t gold);
  std::string GetTypeName() const override { return "GetGoldUI"; }

  int32_t gold = 0;

  void Init(int32_t value);
  void Attach();
};

}  // namespace qm
