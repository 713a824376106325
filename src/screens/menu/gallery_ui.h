// The theme gallery: one entry per configured theme with six sample pictures, in a list that
// scrolls by drag and wheel; owned themes go in and out of use, others are bought or unlocked.
#pragma once

#include <memory>
#include <string>

#include "engine/components.h"
#include "game/config.h"
#include "ui/ui_base.h"

namespace qm {

class GalleryUI : public UIBase {
 public:
  static constexpr float kItemHeight = 430, kItemGap = 30;

  static std::shared_ptr<GalleryUI> Create();
  std::string GetTypeName() const override { return "GalleryUI"; }

  eng::Text* goldText = nullptr;  // "Gold/Text"

  void Init();
  void Redisplay() override;
  void Attach();
  void Refresh();
  void InitItems();
  void InitSingleItem(eng::Node* item, const GalleryData& gd);
  void OnClickItem(eng::Node* item, const GalleryData& gd);
  void OnClickPay(eng::Node* item, const GalleryData& gd);
  void OnClickAdBtn(eng::Node* item, const GalleryData& gd);
  void CloseThemes();
  void OnDestroyRoot() override;

  // The hint shown when taking a theme out of use would leave fewer than the minimum, in the
  // current language.
  static std::string MinimumHint(int minimum);
  // A theme's name in the current language: the configuration's in English, the word table's
  // (by picture name) in the others.
  static std::string ThemeName(const GalleryData& gd);
};

}  // namespace qm
