// The level screen in the headless harness on the shipped assets: a player record in memory,
// device doubles, and helpers that put a chosen board into the record and tap tiles by cell.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/message_center.h"
#include "core/startup/game_manager.h"
#include "data/gallery_model.h"
#include "data/save_model.h"
#include "game/config.h"
#include "platform/fakes.h"
#include "screens/level/game_ui.h"
#include "screens/level/item.h"
#include "support/harness.h"
#include "ui/resource_manager.h"
#include "ui/ui_kinds.h"
#include "ui/ui_manager.h"

namespace qmtest {

class LevelScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h = std::make_unique<Harness>();
    qm::IndexManager::Destory();
    qm::RegisterUiKinds();
    qm::Config::Reset();
    qm::Config::Instance().Init();
    qm::SaveModel::Reset();
    qm::GalleryModel::Reset();
    qm::SaveModel::goldNotEnoughUI = [this] { ++shortage; };
    qm::UIManager::LobbyCreator() = [this] { ++lobby; };
    ui = qm::UIManager::GetInstance();
    ASSERT_NE(ui, nullptr);
    qm::SaveModel::GetPlayer().bobmGuide = true;  // tests that want the guide clear it
  }
  void TearDown() override {
    h.reset();
    qm::UIManager::LobbyCreator() = nullptr;
    qm::MessageCenter::RemoveAllMsgListener();
    qm::SaveModel::Reset();
    qm::GalleryModel::Reset();
    qm::Config::Reset();
  }

  static qm::Save& Player() { return qm::SaveModel::GetPlayer(); }
  // The first shipped level that matches.
  static int FirstLevel(const std::function<bool(const qm::LevelConfig&)>& wanted) {
    auto levels = qm::Config::Instance().GetLevelConfig();
    for (size_t k = 0; k < levels.size(); ++k)
      if (wanted(levels[k])) return static_cast<int>(k) + 1;
    ADD_FAILURE() << "no such level in the table";
    return 1;
  }
  // A board for the player's level in the record, as a left level would have it: a letter is a
  // tile (A = type 1), a lower-case letter the bomb, '.' an empty cell. Rows and columns must
  // be the level's size.
  static void SaveBoard(const std::vector<std::string>& rows) {
    qm::CurrentLevel& c = Player().currentLevel;
    c = qm::CurrentLevel();
    c.level = Player().level;
    c.galleryId = Player().currentGalleryIds.front();
    const size_t C = rows[0].size() + 2;
    c.itemTypeList.assign((rows.size() + 2) * C, -1);
    for (size_t i = 0; i < rows.size(); ++i)
      for (size_t j = 0; j < rows[i].size(); ++j) {
        char ch = rows[i][j];
        size_t k = (i + 1) * C + j + 1;
        if (ch >= 'A' && ch <= 'Z') c.itemTypeList[k] = ch - 'A' + 1;
        if (ch >= 'a' && ch <= 'z') {
          c.itemTypeList[k] = ch - 'a' + 1;
          c.bobmPos = static_cast<int32_t>(k);
        }
      }
    qm::SaveModel::ForceStorageSave();
  }
  void Open(int level, const std::vector<std::string>& rows = {}) {
    Player().level = level;
    if (!rows.empty()) SaveBoard(rows);
    qm::GameUI::Create();  // as the main menu's Play does: the form manager keeps it
    h->Frames(2);
  }
  // The level screen on display (nullptr when none). Tests hold no form: what the game drops
  // must go.
  static qm::GameUI* Game() { return qm::GameUI::Current(); }
  std::string PathOf(qm::Point cell) const {
    qm::ItemView* v = Game() ? Game()->ViewAt(cell) : nullptr;
    return v ? v->GetNode()->Path() : std::string("(no tile)");
  }
  // A tap on the tile that stands on the cell, through the real pointer path.
  bool TapCell(qm::Point cell) { return h->Tap(PathOf(cell)); }
  bool TapPair(qm::Point a, qm::Point b) { return TapCell(a) && TapCell(b); }
  std::string Text(const std::string& path) const {
    eng::Node* n = Game() && Game()->root ? Game()->root->Find(path) : nullptr;
    if (!n) n = h->Find(path);
    return eng::Driver::TextOf(n);
  }
  // The form on top of the pop-up stack, by name ("" when none).
  std::string TopPopUp() const {
    return ui->_StaPopUpForms.empty() ? "" : ui->_StaPopUpForms.back()->GetTypeName();
  }

  std::unique_ptr<Harness> h;
  qm::DeviceDoubles device;
  qm::UIManager* ui = nullptr;
  int shortage = 0;
  int lobby = 0;
};

}  // namespace qmtest
