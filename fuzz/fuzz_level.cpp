// Fuzzes reading back a saved level: any "USER_SAVE" text is loaded and its level in progress
// opened on a small configuration. Whatever the snapshot holds, the board must come out in
// equal pairs with a linkable pair, be saved as it stands, reopen to itself, and play on.
#include <string>

#include "data/gallery_model.h"
#include "data/local_save.h"
#include "data/save.h"
#include "data/save_model.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "fuzz_support.h"
#include "game/config.h"
#include "game/level/level_play.h"

namespace {

// Every size, a bomb and each slide mode, in a table short enough for the fuzzer to reach every
// entry from the record's level.
void LoadSmallConfig() {
  const std::string root = qmfuzz::ScratchDir() + "/assets";
  qmfuzz::WriteText(
      root + "/Config/Index/ConfigIndex.json",
      R"({"Common":"Config/Common","Gallery":"Config/Gallery","LevelConfig":"Config/LevelConfig"})");
  qmfuzz::WriteText(root + "/Config/Common.json", R"({"defaultGallery":[1,2],"minGalleryCount":2})");
  qmfuzz::WriteText(root + "/Config/Gallery.json", R"({"gallery":[
      {"id":1,"imgName":"fruit","typeCount":20},{"id":2,"imgName":"animal","typeCount":6},
      {"id":3,"imgName":"shape","typeCount":3}]})");
  qmfuzz::WriteText(root + "/Config/LevelConfig.json",
                    R"({"size":{"1":{"row":2,"col":2},"2":{"row":3,"col":4},
      "3":{"row":3,"col":3},"4":{"row":5,"col":3}},"level":[
      {"size":"1","time":30,"haveBomb":false,"moveType":0},{"size":"2","time":30,"haveBomb":true,"moveType":1},
      {"size":"3","time":30,"haveBomb":true,"moveType":2},{"size":"4","time":30,"haveBomb":false,"moveType":3},
      {"size":"2","time":30,"haveBomb":true,"moveType":4},{"size":"4","time":30,"haveBomb":true,"moveType":5}]})");
  eng::Resources::SetRoot(root);
  qm::Config::Reset();
  qm::Config::Instance().Init();
}

void CheckBoard(const qm::LevelPlay& play, const char* when) {
  const qm::Board& b = play.board();
  if (!b.TilesPaired()) qmfuzz::Fail(std::string("a tile without a partner ") + when);
  if (b.TileCount() > 0 && b.canLinkList().empty() && !play.win())
    qmfuzz::Fail(std::string("no linkable pair ") + when);
  for (auto [p, q] : b.canLinkList())
    if (b.Link(p, q).empty()) qmfuzz::Fail(std::string("a listed pair does not link ") + when);
  if (play.state() == qm::LevelPlay::State::Playing &&
      qm::SaveModel::GetPlayer().currentLevel.itemTypeList != b.Snapshot())
    qmfuzz::Fail(std::string("the record does not hold the board ") + when);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (qmfuzz::QuietLog(), LoadSmallConfig(),
                       eng::WallClock::SetSource([] { return eng::WallClock::kUnixEpochTicks; }), true);
  (void)ready;
  const std::string text(reinterpret_cast<const char*>(data), size);

  eng::PrefStore::ResetShared();
  qm::SaveModel::Reset();
  qm::GalleryModel::Reset();
  qm::LocalSave::SaveUser(text);
  qm::SaveModel::DeSerialize();
  qm::Save& player = qm::SaveModel::GetPlayer();
  // Keep the level inside the small table's reach; the lookup of far levels has its own fuzzer.
  player.level = 1 + ((player.level % 6) + 6) % 6;
  player.currentLevel.level = player.level;

  eng::Random rng(size);
  qm::LevelPlay::initCurrentLevel();
  qm::LevelPlay play(rng);
  play.Setup();
  CheckBoard(play, "after opening");
  const std::vector<int32_t> opened = play.board().Snapshot();
  const int32_t score = play.score();

  {
    qm::LevelPlay again(rng);
    qm::LevelPlay::initCurrentLevel();
    again.Setup();
    if (again.board().Snapshot() != opened) qmfuzz::Fail("the saved board does not reopen to itself");
    if (again.score() != score) qmfuzz::Fail("the saved score does not reopen to itself");
  }

  for (int k = 0;
       k < 4 && play.state() == qm::LevelPlay::State::Playing && !play.board().canLinkList().empty(); ++k) {
    auto [a, b] =
        play.board()
            .canLinkList()[static_cast<size_t>(rng.Range(0, 1000)) % play.board().canLinkList().size()];
    play.ClickItem(a);
    if (play.ClickItem(b).kind != qm::LevelPlay::Click::Matched) qmfuzz::Fail("a listed pair does not match");
    CheckBoard(play, "after a match");
    play.Update(0.5);
  }
  return 0;
}
