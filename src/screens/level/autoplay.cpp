// Autoplay: a simulated player on the real level screen.
#include "screens/level/autoplay.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "data/save.h"
#include "data/save_model.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "game/config.h"
#include "screens/level/game_ui.h"
#include "screens/level/item.h"
#include "ui/ui_manager.h"

namespace qm {

namespace {

// Autoplay steps the game 20 times a game second: tweens, stars and clocks run as they do at 60,
// a few times faster. Taps still go through the driver's own frames.
constexpr double kFrame = 1.0 / 20;
constexpr double kTapFrame = eng::Driver::kFrameSeconds;

// The player's thinking time before a pair: longer on a full board, with some spread.
double ThinkSeconds(eng::Random& rng, int tiles) {
  return 0.9 + 0.035 * tiles * rng.Range(0.5f, 1.5f);
}

struct Attempt {
  int level = 0;
  std::string size;
  int moveType = 0;
  bool bomb = false;
  int pairs = 0;
  int reshuffles = 0;
  int stars = 0;
  double seconds = 0;  // game seconds the level clock ran
  int gold = 0;
  std::string outcome;
  bool revived = false;
};

class Player {
 public:
  Player(eng::Driver& d, const AutoplayOptions& o, const eng::LogCapture& log, std::ostream& out)
      : driver_(d), options_(o), log_(log), out_(out), rng_(o.seed * 0x9E3779B97F4A7C15ULL + 1) {}

  int Run() {
    auto start = std::chrono::steady_clock::now();
    int won = 0, lost = 0, revived = 0;
    double gameSeconds = 0;
    for (int k = 0; k < options_.levels; ++k) {
      Attempt a;
      if (!PlayOne(a)) return 1;
      won += a.outcome == "win";
      lost += a.outcome == "lose";
      revived += a.revived;
      gameSeconds += a.seconds;
      if (!options_.quiet) {
        char line[256];
        std::snprintf(
            line, sizeof line,
            "level %4d  size %-5s move %d  bomb %-3s  pairs %3d  reshuffles %2d  stars %4d  seconds %4d  "
            "gold %+5d  %s%s\n",
            a.level, a.size.c_str(), a.moveType, a.bomb ? "yes" : "no", a.pairs, a.reshuffles, a.stars,
            static_cast<int>(std::lround(a.seconds)), a.gold, a.outcome.c_str(),
            a.revived ? " (revived)" : "");
        out_ << line;
      }
    }
    double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char line[256];
    std::snprintf(line, sizeof line,
                  "autoplay: %d levels played, %d won, %d lost, %d revived; now on level %d with %d gold; "
                  "%.0f s of level clock in %.1f s\n",
                  options_.levels, won, lost, revived, SaveModel::GetPlayer().level,
                  SaveModel::GetPlayer().gold, gameSeconds, real);
    out_ << line;
    return 0;
  }

 private:
  bool Fail(const std::string& why) {
    out_ << "autoplay FAILED: " << why << "\n";
    return false;
  }

  // An error in the log since the last look fails the run.
  bool LogClean() {
    const auto& entries = log_.Entries();
    for (; logSeen_ < entries.size(); ++logSeen_)
      if (entries[logSeen_].level == eng::LogLevel::Error)
        return Fail("error in the log: " + entries[logSeen_].text);
    return true;
  }

  static std::string TopPopUp(UIManager& ui) {
    for (auto it = ui._StaPopUpForms.rbegin(); it != ui._StaPopUpForms.rend(); ++it)
      if ((*it)->root && (*it)->root->ActiveInHierarchy()) return (*it)->GetTypeName();
    return "";
  }
  static eng::Node* TopRoot(UIManager& ui) {
    for (auto it = ui._StaPopUpForms.rbegin(); it != ui._StaPopUpForms.rend(); ++it)
      if ((*it)->root && (*it)->root->ActiveInHierarchy()) return (*it)->root;
    return nullptr;
  }

  bool Tap(eng::Node* node, const std::string& child) {
    eng::Node* n = node ? (child.empty() ? node : node->Find(child)) : nullptr;
    if (!n) return Fail("nothing to tap at " + child);
    eng::Driver::TapResult r = driver_.Tap(n->Path());
    if (!r.reached) return Fail("tap did not reach " + n->Path() + ": " + r.message);
    return true;
  }

  bool PlayOne(Attempt& a) {
    UIManager* ui = UIManager::GetInstance();
    if (!ui) return Fail("no form manager");
    GameUI* game = GameUI::Current();
    if (!game || !game->root) {
      GameUI::Create();  // as the main menu's Play does
      driver_.Frames(2);
      game = GameUI::Current();
    }
    if (!game || !game->root) return Fail("the level screen did not open");
    LevelPlay& play = game->play();
    a.level = play.nowLevel();
    a.size = std::to_string(play.board().row()) + "x" + std::to_string(play.board().col());
    a.moveType = play.config().moveType;
    a.bomb = play.config().haveBomb;
    const int goldBefore = SaveModel::GetPlayer().gold;
    const double limit = play.config().time + LevelPlay::ADD_TIME + 120;
    double elapsed = 0, think = ThinkSeconds(rng_, play.board().TileCount());
    int tiles = play.board().TileCount();
    while (true) {
      if (!LogClean()) return false;
      if (elapsed > limit) return Fail("level " + std::to_string(a.level) + " did not end");
      // The pop-ups, answered as a player would.
      std::string top = TopPopUp(*ui);
      if (top == "GetGoldUI") {
        if (!Tap(TopRoot(*ui), "")) return false;
        continue;
      }
      if (top == "SurpriseRewardUI") {
        if (!Tap(TopRoot(*ui), "Panel/Gift" + std::to_string(1 + rng_.Range(0, 3)))) return false;
        continue;
      }
      if (top == "WinUI") {
        a.outcome = "win";
        a.stars = play.score();
        break;
      }
      if (top == "RebornUI") {
        a.revived = options_.revive;
        if (!Tap(TopRoot(*ui), options_.revive ? "Panel/AdRebornBtn" : "Panel/CloseBtn")) return false;
        continue;
      }
      if (top == "LoseUI") {
        a.outcome = "lose";
        a.stars = play.score();
        break;
      }
      if (!top.empty()) return Fail("unexpected pop-up " + top);
      if (auto guide = ui->GetForm("GuideUI"); guide && guide->root) {
        if (!Tap(guide->root, "Button")) return false;
        continue;
      }
      if (play.state() == LevelPlay::State::Playing && elapsed >= think) {
        const auto& pairs = play.board().canLinkList();
        if (pairs.empty()) return Fail("a board with tiles and no linkable pair");
        size_t pick = static_cast<size_t>(rng_.Range(0, static_cast<int>(pairs.size())));
        Point bomb = play.board().BombPos();
        if (play.board().HasLiveBomb() && rng_.Value() < 0.7f)
          for (size_t k = 0; k < pairs.size(); ++k)
            if (pairs[k].first == bomb || pairs[k].second == bomb) pick = k;
        auto [p, q] = pairs[pick];
        ItemView* vp = game->ViewAt(p);
        ItemView* vq = game->ViewAt(q);
        if (!vp || !vq) return Fail("a linkable tile without a view");
        eng::Node* np = vp->GetNode();
        eng::Node* nq = vq->GetNode();
        if (!Tap(np, "")) return false;
        elapsed += 2 * kTapFrame;
        if (!Tap(nq, "")) return false;
        elapsed += 2 * kTapFrame;
        if (GameUI::Current() != game) return Fail("the level screen changed under a tap");
        if (play.board().TileCount() != tiles - 2) {
          // Only an ending level may refuse a pair: its clock or bomb ran out between the taps.
          if (play.state() != LevelPlay::State::Playing) continue;
          return Fail("a linkable pair did not match at level " + std::to_string(a.level) + ": (" +
                      std::to_string(p.x) + "," + std::to_string(p.y) + ") and (" + std::to_string(q.x) +
                      "," + std::to_string(q.y) + "), " + std::to_string(play.clickList().size()) +
                      " selected");
        }
        tiles = play.board().TileCount();
        ++a.pairs;
        if (!play.board().TilesPaired()) return Fail("the tiles no longer come in equal pairs");
        think = elapsed + ThinkSeconds(rng_, tiles) + 0.3;
        continue;
      }
      if (play.IsTiming()) a.seconds += kFrame;
      driver_.GetEngine().Step(kFrame);
      elapsed += kFrame;
    }
    a.reshuffles = play.totalReshuffles();
    // The record must read back cleanly after every level.
    SaveReadResult r = FromJson(eng::PrefStore::Shared().GetString("USER_SAVE"));
    if (!r.isRecord || !r.problems.empty()) return Fail("the saved record does not parse");
    // On to the next attempt: the next level after a win, the same one again after a loss.
    if (!Tap(TopRoot(*ui), "Panel/ReStartBtn")) return false;
    driver_.Frames(2);
    for (int guard = 0; guard < 600 && !TopPopUp(*ui).empty(); ++guard) {
      if (TopPopUp(*ui) == "GetGoldUI" && !Tap(TopRoot(*ui), "")) return false;
      driver_.Frames(1);
    }
    a.gold = SaveModel::GetPlayer().gold - goldBefore;
    return LogClean();
  }

  eng::Driver& driver_;
  const AutoplayOptions& options_;
  const eng::LogCapture& log_;
  std::ostream& out_;
  eng::Random rng_;
  size_t logSeen_ = 0;
};

}  // namespace

int RunAutoplay(eng::Driver& driver, const AutoplayOptions& options, const eng::LogCapture& log,
                std::ostream& out) {
  Player player(driver, options, log, out);
  return player.Run();
}

}  // namespace qm
