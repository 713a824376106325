// Frames drawn only where they changed look exactly like frames drawn whole: the real screens
// play on an offscreen target, and after every frame its pixels are compared with the same
// picture drawn from scratch on a second target. The scenes move in the ways the game moves:
// the loading bar and its tips, the first level's hint pulsing, a match with its path, stars and
// the clock ticking, a pop-up opening and closing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "core/message_center.h"
#include "core/startup/game_manager.h"
#include "data/gallery_model.h"
#include "data/save_model.h"
#include "engine/damage.h"
#include "engine/driver.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/sdl/sdl_platform.h"
#include "game/config.h"
#include "platform/fakes.h"
#include "screens/level/game_ui.h"
#include "screens/level/item.h"
#include "support/test_env.h"
#include "ui/loading_ui.h"
#include "ui/resource_manager.h"
#include "ui/ui_kinds.h"
#include "ui/ui_manager.h"

namespace {

class PartialFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Resources::SetRoot(qmtest::AssetsDir().string());
    eng::PrefStore::ResetShared();
    eng::Random::SeedShared(1);
    shown_ = eng::CreateOffscreenPlatform(540, 960);
    whole_ = eng::CreateOffscreenPlatform(540, 960);
    ASSERT_TRUE(shown_ && whole_);
    engine_ = std::make_unique<eng::Engine>(*shown_);
    qm::IndexManager::Destory();
    qm::RegisterUiKinds();
    qm::Config::Reset();
    qm::Config::Instance().Init();
    qm::SaveModel::Reset();
    qm::GalleryModel::Reset();
    qm::UIManager::LobbyCreator() = [] {};
    qm::SaveModel::GetPlayer().bobmGuide = true;
    ASSERT_NE(qm::UIManager::GetInstance(), nullptr);
  }
  void TearDown() override {
    game_.reset();
    engine_.reset();
    qm::UIManager::LobbyCreator() = nullptr;
    qm::MessageCenter::RemoveAllMsgListener();
    qm::SaveModel::Reset();
    qm::GalleryModel::Reset();
    qm::Config::Reset();
  }

  // One frame, then the shown target against the same picture drawn whole.
  void Frame() {
    engine_->Step(eng::Driver::kFrameSeconds);
    ++frame_;
    if (mismatches_ >= 3) return;  // the first few are enough to see what went wrong
    whole_->GetRenderer().Render(engine_->LastDrawList());
    SDL_Surface* a = shown_->Surface();
    SDL_Surface* b = whole_->Surface();
    for (int y = 0; y < a->h; ++y) {
      const auto* ra =
          reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(a->pixels) + y * a->pitch);
      const auto* rb =
          reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(b->pixels) + y * b->pitch);
      if (std::memcmp(ra, rb, static_cast<size_t>(a->w) * 4) == 0) continue;
      int x = 0;
      while (ra[x] == rb[x]) ++x;
      std::ostringstream m;
      m << std::hex << "frame " << std::dec << frame_ << " (" << scene_ << "): pixel " << x << "," << y
        << " is " << std::hex << ra[x] << " drawn in part, " << rb[x] << " drawn whole";
      for (const auto& c : engine_->LastDrawList().commands) {
        if (auto* im = std::get_if<eng::DrawImage>(&c)) {
          auto bb = eng::ImageBounds(*im);
          if (bb.Contains({x, y, 1, 1}))
            m << "\n img " << im->sprite << " rect " << im->rect.x << "," << im->rect.y << " " << im->rect.w
              << "x" << im->rect.h << " a" << int(im->color.a) << " rot " << im->rotationDeg << " slice "
              << im->slice[0] << " fill " << int(im->fill) << " r " << im->cornerRadius;
        } else if (auto* t = std::get_if<eng::DrawText>(&c)) {
          if (t->rect.Contains(x, y)) m << "\n text " << t->text;
        }
      }
      ADD_FAILURE() << m.str();
      ++mismatches_;
      return;
    }
  }
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) Frame();
  }
  // A press and a release at the centre of the node, each with its frame.
  void Tap(const std::string& path) {
    engine_->Layout();
    eng::Node* n = engine_->GetWorld().Find(path);
    ASSERT_NE(n, nullptr) << path;
    const eng::RectF& r = n->ScreenRect();
    for (auto type : {eng::InputEvent::Type::PointerDown, eng::InputEvent::Type::PointerUp}) {
      eng::InputEvent e;
      e.type = type;
      e.x = r.x + r.w / 2;
      e.y = r.y + r.h / 2;
      engine_->Inject(e);
      Frame();
    }
  }
  // Frames drawn in part so far: without them the comparison would prove nothing.
  uint64_t PartialCount() const { return shown_->Sdl().Stats().partialFrames; }

  std::unique_ptr<eng::OffscreenPlatform> shown_, whole_;
  std::unique_ptr<eng::Engine> engine_;
  std::shared_ptr<qm::GameUI> game_;
  qm::DeviceDoubles device_;
  eng::LogCapture log_;
  std::string scene_;
  int frame_ = 0, mismatches_ = 0;
};

TEST_F(PartialFrames, TheLoadingScreenWhileItsBarMoves) {
  scene_ = "loading";
  qm::RegisterLoadingScene(engine_->GetWorld());
  engine_->GetWorld().LoadScene("Loading");
  Seconds(2.5);  // the bar is not yet full: the next scene is not asked for
  EXPECT_GT(PartialCount(), 60u);
}

TEST_F(PartialFrames, TheFirstLevelWithItsHintAMatchTheClockAndAPopUp) {
  scene_ = "level 1 opens";
  qm::SaveModel::GetPlayer().level = 1;
  game_ = qm::GameUI::Create();
  Seconds(1);
  scene_ = "the hint pulses";
  Seconds(qm::GameUI::AUTO_HINT_DELAY + 1.5);
  uint64_t hinted = PartialCount();
  EXPECT_GT(hinted, 60u);

  scene_ = "a match, its stars and the clock";
  const auto& pairs = game_->play().board().canLinkList();
  ASSERT_FALSE(pairs.empty());
  auto [a, b] = pairs.front();
  const std::string pa = game_->ViewAt(a)->GetNode()->Path(), pb = game_->ViewAt(b)->GetNode()->Path();
  Tap(pa);
  Tap(pb);
  Seconds(2.5);
  EXPECT_GT(PartialCount(), hinted + 30);

  scene_ = "the pause pop-up opens";
  Tap(game_->root->Path() + "/TopArea/PauseBtn");
  Seconds(1);
  scene_ = "the pause pop-up closes";
  auto* ui = qm::UIManager::GetInstance();
  ASSERT_FALSE(ui->_StaPopUpForms.empty());
  Tap(ui->_StaPopUpForms.back()->root->Path() + "/Panel/ContinueBtn");
  Seconds(1.5);
}

}  // namespace
