// Theme gallery entries: pictures, masks, buttons and price colour by ownership and use.
#include "screens/menu/gallery_ui.h"

#include "core/json_extention.h"
#include "data/gallery_model.h"
#include "data/save_model.h"
#include "game/const.h"
#include "platform/device.h"
#include "screens/menu/menu_links.h"
#include "screens/menu/menu_words.h"
#include "ui/view_utils.h"

namespace qm {

std::shared_ptr<GalleryUI> GalleryUI::Create() {
  auto form = std::make_shared<GalleryUI>();
  form->Init();
  return form;
}

void GalleryUI::Init() {
  MakePopUp(*this);
  Redisplay();
}

void GalleryUI::Redisplay() {
  CreateAndAttachRoot("GalleryUI");
  Attach();
  Refresh();
}

void GalleryUI::Attach() {
  if (!root) return;
  AddBtnListener("CloseBtn", [this] { CloseThemes(); });
  SetText("HintText", Device::Text(TextKey::GalleryUI_Hint));
  SetText("TitleBg/TitleText", Device::Text(TextKey::GalleryUI_Title));
  goldText = FindAChild<eng::Text>("Gold/Text");
  InitItems();
}

void GalleryUI::Refresh() {
  if (goldText) goldText->text = std::to_string(SaveModel::GetPlayer().gold);
}

void GalleryUI::OnDestroyRoot() {
  goldText = nullptr;
  UIBase::OnDestroyRoot();
}

void GalleryUI::InitItems() {
  eng::Node* content = FindAChild("Content");
  if (!content) return;
  float y = 0;
  for (const GalleryData& gd : GalleryModel::galleryData) {
    eng::Node* item = ViewUtils::CreatePrefabAndSetParent(content, "GalleryItem");
    if (!item) continue;
    item->rect.anchorMin = item->rect.anchorMax = {0.5f, 1};
    item->rect.pivot = {0.5f, 1};
    item->rect.anchoredPosition = {0, -y - kItemGap / 2};
    y += kItemHeight + kItemGap;
    InitSingleItem(item, gd);
  }
  content->rect.sizeDelta.y = y;
}

void GalleryUI::InitSingleItem(eng::Node* item, const GalleryData& gd) {
  if (!item) return;
  bool owned = GalleryModel::HaveThisGallery(gd.id);
  bool used = GalleryModel::GalleryUsed(gd.id);
  bool pay = gd.unlockType == Const::UNLOCK_TYPE_PAY;
  ViewUtils::SetText(item, "Title", ThemeName(gd));
  for (int n = 1; n <= 6; ++n) {
    std::string cell = "ItemGroup/Item" + std::to_string(n);
    ViewUtils::SetImage(item, cell + "/Bg/Image", "img_" + gd.imgName + "_" + std::to_string(n));
    ViewUtils::SetActive(item, cell + "/Mask", !owned);
  }
  ViewUtils::SetActive(item, "Choose", used);
  ViewUtils::SetActive(item, "Unlock", owned && !used);
  ViewUtils::SetActive(item, "ButtonGroup/UnlockBtn", owned);
  ViewUtils::SetActive(item, "ButtonGroup/AdBtn", !owned && !pay);
  ViewUtils::SetActive(item, "ButtonGroup/PayBtn", !owned && pay);
  ViewUtils::SetText(item, "PayBtn/Value", std::to_string(gd.gold));
  if (pay && !owned) {
    if (SaveModel::GetPlayer().gold >= gd.gold)
      ViewUtils::SetTextColor(item, "PayBtn/Value", 1, 1, 1, 1);
    else
      ViewUtils::SetTextColor(item, "PayBtn/Value", 1, 0, 0, 1);
  }
  ViewUtils::AddButtonClick(item, "AdBtn", [this, item, gd] { OnClickAdBtn(item, gd); });
  ViewUtils::AddButtonClick(item, "PayBtn", [this, item, gd] { OnClickPay(item, gd); });
  ViewUtils::AddButtonClick(item, "", [this, item, gd] { OnClickItem(item, gd); });
}

std::string GalleryUI::ThemeName(const GalleryData& gd) {
  LocalizationService& words = Device::Localization();
  if (words.Current() == Language::en || gd.imgName.empty()) return gd.name;
  std::string name = words.ThemeText(gd.imgName);
  return name == gd.imgName ? gd.name : name;  // a table without it: the configuration's name
}

std::string GalleryUI::MinimumHint(int minimum) {
  return FillIn(MenuWord(minimum == 1 ? "GalleryMinimumOne" : "GalleryMinimumMany"), std::to_string(minimum));
}

void GalleryUI::OnClickItem(eng::Node* item, const GalleryData& gd) {
  if (!GalleryModel::GalleryUsed(gd.id)) {
    GalleryModel::UseGallery(gd.id);
  } else if (!GalleryModel::UnloadGallery(gd.id)) {
    int minimum = JsonExtention::GetInt(Config::Instance().commonNode(), "minGalleryCount");
    if (MenuLinks::Get().showHint) MenuLinks::Get().showHint(MinimumHint(minimum));
  }
  InitSingleItem(item, gd);
}

void GalleryUI::OnClickPay(eng::Node* item, const GalleryData& gd) {
  if (!SaveModel::CheckGold(gd.gold, true)) return;
  SaveModel::UseGold(gd.gold);
  GalleryModel::UnlockGallery(gd.id);
  InitSingleItem(item, gd);
}

void GalleryUI::OnClickAdBtn(eng::Node* item, const GalleryData& gd) {
  // The view may be rebuilt while the video plays (a pop-up above it closing redisplays it),
  // so the answer finds the entry again by its place in the list.
  eng::Node* content = FindAChild("Content");
  size_t index = 0;
  while (content && index < content->ChildCount() && content->Child(index) != item) ++index;
  std::weak_ptr<UIBase> weak = shared_from_this();
  GalleryData data = gd;
  Device::Ads().ShowRewardedVideo([weak, index, data](bool) {
    GalleryModel::UnlockGallery(data.id);
    auto self = std::static_pointer_cast<GalleryUI>(weak.lock());
    if (!self || !self->root) return;
    eng::Node* list = self->FindAChild("Content");
    if (list && index < list->ChildCount()) self->InitSingleItem(list->Child(index), data);
  });
}

void GalleryUI::CloseThemes() {
  Close();
}

}  // namespace qm
