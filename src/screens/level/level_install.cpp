// Hands the level screens to the rest of the game: the music and sound switches of the pause
// screen reach the audio player, and the form gallery can show every level screen with sample
// data (a board of each size, a bomb, a hint, a match in flight, each pop-up).
#include <string>

#include "audio/audio_manager.h"
#include "core/task_runner.h"
#include "data/save_model.h"
#include "engine/log.h"
#include "game/config.h"
#include "game/outcome.h"
#include "platform/device.h"
#include "platform/localization.h"
#include "screens/level/game_ui.h"
#include "screens/level/guide_ui.h"
#include "screens/level/hint_ui.h"
#include "screens/level/item.h"
#include "screens/level/level_links.h"
#include "screens/level/lose_ui.h"
#include "screens/level/pause_ui.h"
#include "screens/level/reborn_ui.h"
#include "screens/level/surprise_reward_ui.h"
#include "screens/level/win_ui.h"
#include "ui/form_gallery.h"

namespace qm {

namespace {

// The configuration and the player record, loaded when the gallery opens a screen on its own.
void EnsureGameData() {
  if (!Config::Instance().commonNode()) Config::Instance().Init();
  if (!SaveModel::player) SaveModel::DeSerialize();
}

// Puts the player on the first level that matches, with a fresh board.
void PlayFirstLevel(const std::function<bool(const LevelConfig&)>& wanted, bool bombGuideSeen = true) {
  EnsureGameData();
  std::vector<LevelConfig> levels = Config::Instance().GetLevelConfig();
  Save& p = SaveModel::GetPlayer();
  for (size_t k = 0; k < levels.size(); ++k) {
    if (wanted(levels[k])) {
      p.level = static_cast<int32_t>(k) + 1;
      break;
    }
  }
  p.currentLevel.level = -1;
  p.bobmGuide = bombGuideSeen;
}

std::shared_ptr<GameUI> OpenLevel(const std::string& size) {
  PlayFirstLevel([&](const LevelConfig& c) { return c.size == size && !c.haveBomb && c.level > 1; });
  return GameUI::Create();
}

void Later(float seconds, std::function<void()> action) {
  if (TaskRunner* r = TaskRunner::Instance()) r->WaitForSeconds(seconds, std::move(action));
}

void RegisterSamples() {
  for (const char* size : {"1", "2", "3", "4"})
    FormGallery::RegisterSample(std::string("GameUI@") + size, [size] { return OpenLevel(size) != nullptr; });
  FormGallery::RegisterSample("GameUI", [] {
    EnsureGameData();
    return GameUI::Create() != nullptr;
  });
  FormGallery::RegisterSample("GameUI@bomb", [] {
    PlayFirstLevel([](const LevelConfig& c) { return c.haveBomb && c.size == "4"; });
    auto ui = GameUI::Create();
    // Most of the fuse burnt, so the digits show.
    for (int k = 0; k < 60 * 32; ++k) ui->FrameUpdate(1.0 / 60);
    return true;
  });
  FormGallery::RegisterSample("GameUI@hint", [] {
    auto ui = OpenLevel("3");
    SaveModel::GetPlayer().gold = 1000;
    ui->OnClickHint(true);
    return true;
  });
  // A match just before the screenshot: the path and its stars are on the board.
  FormGallery::RegisterSample("GameUI@match", [] {
    auto ui = OpenLevel("2");
    ui->play().StartTiming(true);
    std::weak_ptr<UIBase> weak = ui;
    Later(0.6f, [weak] {
      auto f = weak.lock();
      if (!f) return;
      auto* g = static_cast<GameUI*>(f.get());
      // The longest path among the pairs that link, so the picture shows the path's shape.
      const auto& pairs = g->play().board().canLinkList();
      size_t best = 0, bestLen = 0;
      for (size_t k = 0; k < pairs.size(); ++k) {
        size_t len = g->play().board().Link(pairs[k].first, pairs[k].second).size();
        if (len > bestLen) best = k, bestLen = len;
      }
      if (pairs.empty()) return;
      auto [a, b] = pairs[best];
      ItemView* va = g->ViewAt(a);
      ItemView* vb = g->ViewAt(b);
      if (va && vb) {
        va->OnClickItem();
        vb->OnClickItem();
      }
    });
    return true;
  });
  FormGallery::RegisterSample("PauseUI", [] {
    OpenLevel("2");
    PauseUI::Create([](const std::string&) {});
    return true;
  });
  FormGallery::RegisterSample("RebornUI", [] {
    OpenLevel("2");
    RebornUI::Create([](const std::string&) {});
    return true;
  });
  FormGallery::RegisterSample("LoseUI", [] {
    OpenLevel("2");
    LoseUI::Create();
    return true;
  });
  FormGallery::RegisterSample("WinUI", [] {
    OpenLevel("2");
    SaveModel::AddGold(ComputeWinGold(25, 100).total, false);  // paid as the level was won
    WinUI::Create(25, 100);
    return true;
  });
  // The win screen's share button on a machine with no mail program: the toast that says so.
  FormGallery::RegisterSample("WinUI@nolink", [] {
    OpenLevel("2");
    SaveModel::AddGold(ComputeWinGold(25, 100).total, false);
    WinUI::Create(25, 100);
    Device::Say("OpenFailed");
    return true;
  });
  FormGallery::RegisterSample("SurpriseRewardUI", [] {
    OpenLevel("2");
    SurpriseRewardUI::Create();
    return true;
  });
  FormGallery::RegisterSample("GuideUI", [] {
    PlayFirstLevel([](const LevelConfig& c) { return c.haveBomb; }, false);
    GameUI::Create();
    return true;
  });
  FormGallery::RegisterSample("HintUI", [] {
    OpenLevel("2");
    // The message the theme gallery gives when the last theme in use is tapped.
    HintUI::Create(FillIn(Device::Localization().MenuText("GalleryMinimumOne"), "1"));
    return true;
  });
}

}  // namespace

void InstallLevelScreens() {
  LevelLinks& links = LevelLinks::Get();
  links.setMusicOn = [](bool on) {
    if (AudioManager* a = AudioManager::Instance()) a->SetMusicOn(on);
  };
  links.setSoundOn = [](bool on) {
    if (AudioManager* a = AudioManager::Instance()) a->SetSoundOn(on);
  };
  static bool registered = false;
  if (!registered) RegisterSamples();
  registered = true;
}

}  // namespace qm
