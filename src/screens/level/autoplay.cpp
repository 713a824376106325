// Autoplay: a simulated player on the real level screen.
#include "screens/level/autoplay.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "data/save.h"
#include "data/save_model.h"
#include "engine/components.h"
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

  // The topmost view the player sees above the screen: a pop-up or the guide (nullptr when
  // nothing covers the screen). Read from the canvas, as a player reads the screen.
  static eng::Node* TopView(UIManager& ui) {
    eng::Node* top = nullptr;
    int topOrder = 0;
    for (eng::Node* layer : {ui._CanTransformPopUp, ui._CanTransformNovice}) {
      if (!layer) continue;
      for (size_t k = 0; k < layer->ChildCount(); ++k) {
        eng::Node* v = layer->Child(k);
        if (v->IsDestroyed() || !v->ActiveInHierarchy()) continue;
        const eng::Canvas* c = v->Get<eng::Canvas>();
        int order = c ? c->sortingOrder : 0;
        if (!top || order >= topOrder) {
          top = v;
          topOrder = order;
        }
      }
    }
    return top;
  }
  static std::string Name(const eng::Node* view) { return view ? view->Name() : ""; }
  static bool OnScreen(const std::string& path) {
    eng::Engine* e = eng::Engine::Current();
    eng::Node* n = e ? e->GetWorld().Find(path) : nullptr;
    return n && n->ActiveInHierarchy();
  }

  bool Tap(eng::Node* node, const std::string& child) {
    eng::Node* n = node ? (child.empty() ? node : node->Find(child)) : nullptr;
    if (!n) return Fail("nothing to tap at " + child);
    eng::Driver::TapResult r = driver_.Tap(n->Path());
    if (!r.reached) return Fail("tap did not reach " + n->Path() + ": " + r.message);
    return true;
  }
  // A tap on a tile. A pop-up that opens over the board during the tap (the clock running out)
  // takes it: that is no fault, the pop-up is answered next. covered tells which happened.
  bool TapTile(UIManager& ui, eng::Node* tile, bool& covered) {
    covered = false;
    eng::Driver::TapResult r = driver_.Tap(tile->Path());
    if (TopView(ui)) covered = true;
    if (!r.reached && !covered) return Fail("tap did not reach " + tile->Path() + ": " + r.message);
    return true;
  }

  // From wherever the game stands to a level on screen, as a player gets there: Play on the
  // main menu, then Play on the tutorial when it shows.
  bool OpenLevel(UIManager& ui) {
    for (int guard = 0; guard < 600; ++guard) {
      if (GameUI* g = GameUI::Current(); g && g->root && g->root->ActiveInHierarchy()) return true;
      if (OnScreen("NoviceGuide/OKBtn")) {
        if (!Tap(driver_.GetEngine().GetWorld().Find("NoviceGuide"), "OKBtn")) return false;
      } else if (OnScreen("MainUI/PlayBtn") && !TopView(ui)) {
        if (!Tap(driver_.GetEngine().GetWorld().Find("MainUI"), "PlayBtn")) return false;
      }
      driver_.Frames(1);
    }
    return Fail("the level screen did not open");
  }

  bool PlayOne(Attempt& a) {
    UIManager* ui = UIManager::GetInstance();
    if (!ui) return Fail("no form manager");
    if (!OpenLevel(*ui)) return false;
    {
      const LevelPlay& play = GameUI::Current()->play();
      a.level = play.nowLevel();
      a.size = std::to_string(play.board().row()) + "x" + std::to_string(play.board().col());
      a.moveType = play.config().moveType;
      a.bomb = play.config().haveBomb;
    }
    const int goldBefore = SaveModel::GetPlayer().gold;
    const double limit = GameUI::Current()->play().config().time + LevelPlay::ADD_TIME + 120;
    double elapsed = 0, think = ThinkSeconds(rng_, GameUI::Current()->play().board().TileCount());
    int tiles = GameUI::Current()->play().board().TileCount();
    while (true) {
      if (!LogClean()) return false;
      if (elapsed > limit) return Fail("level " + std::to_string(a.level) + " did not end");
      // The level screen on display; nothing here keeps it (or any form) between steps.
      GameUI* game = GameUI::Current();
      if (!game || !game->root) return Fail("the level screen went away at level " + std::to_string(a.level));
      LevelPlay& play = game->play();
      // What covers the board, answered as a player would.
      eng::Node* top = TopView(*ui);
      const std::string shown = Name(top);
      if (shown == "GetGoldUI") {
        if (!Tap(top, "")) return false;
        continue;
      }
      if (shown == "SurpriseRewardUI") {
        if (!Tap(top, "Panel/Gift" + std::to_string(1 + rng_.Range(0, 3)))) return false;
        continue;
      }
      if (shown == "WinUI") {
        a.outcome = "win";
        a.stars = play.score();
        break;
      }
      if (shown == "RebornUI") {
        a.revived = options_.revive;
        if (!Tap(top, options_.revive ? "Panel/AdRebornBtn" : "Panel/CloseBtn")) return false;
        continue;
      }
      if (shown == "LoseUI") {
        a.outcome = "lose";
        a.stars = play.score();
        break;
      }
      if (shown == "GuideUI") {
        if (!Tap(top, "Button")) return false;
        continue;
      }
      if (!shown.empty()) return Fail("unexpected pop-up " + shown);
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
        if (!np->ActiveInHierarchy() || !nq->ActiveInHierarchy())
          return Fail("a linkable tile is not on screen at level " + std::to_string(a.level));
        bool covered = false;
        if (!TapTile(*ui, np, covered)) return false;
        elapsed += 2 * kTapFrame;
        if (covered) continue;
        if (!TapTile(*ui, nq, covered)) return false;
        elapsed += 2 * kTapFrame;
        if (GameUI::Current() != game) return Fail("the level screen changed under a tap");
        if (play.board().TileCount() != tiles - 2) {
          // Only an ending level may refuse a pair: its clock or bomb ran out between the taps.
          if (covered || play.state() != LevelPlay::State::Playing) continue;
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
    a.reshuffles = GameUI::Current()->play().totalReshuffles();
    // The record must read back cleanly after every level.
    SaveReadResult r = FromJson(eng::PrefStore::Shared().GetString("USER_SAVE"));
    if (!r.isRecord || !r.problems.empty()) return Fail("the saved record does not parse");
    // On to the next attempt: the next level after a win, the same one again after a loss.
    if (!Tap(TopView(*ui), "Panel/ReStartBtn")) return false;
    driver_.Frames(2);
    for (int guard = 0; guard < 600 && TopView(*ui); ++guard) {
      if (eng::Node* top = TopView(*ui); Name(top) == "GetGoldUI" && !Tap(top, "")) return false;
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
