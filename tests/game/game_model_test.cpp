// Link rules on drawn boards: shapes, search order and tie-breaks, the rim, finished boards.
#include "game/game_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// A board drawn row by row, rim included: '.' is an empty cell, any other letter a tile whose type
// is the letter.
ItemList Board(const std::vector<std::string>& rows) {
  ItemList g = MakeEmptyGrid(static_cast<int>(rows.size()) - 2, static_cast<int>(rows[0].size()) - 2);
  for (size_t x = 0; x < rows.size(); ++x)
    for (size_t y = 0; y < rows[x].size(); ++y)
      if (rows[x][y] != '.') {
        g[x][y].hasItem = true;
        g[x][y].itemType = rows[x][y];
      }
  return g;
}

using P = Point;

struct LinkCase {
  const char* name;
  std::vector<std::string> board;
  P a, b;
  PointList path;  // empty: no link
};

TEST(GameModel, CheckLinkShapesAndTieBreaks) {
  const std::vector<LinkCase> cases = {
      {"horizontal neighbours", {"......", ".AA...", "......"}, {1, 1}, {1, 2}, {{1, 1}, {1, 2}}},
      {"vertical neighbours", {"....", ".A..", ".A..", "...."}, {1, 1}, {2, 1}, {{1, 1}, {2, 1}}},
      {"straight row through gaps",
       {"......", ".A..A.", "......"},
       {1, 4},
       {1, 1},
       {{1, 4}, {1, 3}, {1, 2}, {1, 1}}},
      {"one turn: c1 wins when both corners link",
       {".....", ".A...", ".....", "...A.", "....."},
       {1, 1},
       {3, 3},
       {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}}},
      {"one turn: c1 free but its leg blocked, so c2",
       {".....", ".A...", ".X...", "...A.", "....."},
       {1, 1},
       {3, 3},
       {{1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 3}}},
      {"same row, tile between: nearest row above",
       {"......", "......", ".AXXA.", "......", "......"},
       {2, 1},
       {2, 4},
       {{2, 1}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 4}}},
      {"rows above before a nearer row below",
       {"......", "..X...", ".AXXA.", "......", "......"},
       {2, 1},
       {2, 4},
       {{2, 1}, {1, 1}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 4}, {2, 4}}},
      {"outermost row links around the rim",
       {"......", ".ABCA.", ".DEFG.", ".HIJK.", "......"},
       {1, 1},
       {1, 4},
       {{1, 1}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 4}}},
      {"same column: left column before right, nearest usable first, not the shortest",
       {".......", "...A...", "..XB...", "...A...", "......."},
       {1, 3},
       {3, 3},
       {{1, 3}, {1, 2}, {1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}}},
      {"both corners taken: vertical middle before horizontal, nearest column first",
       {"......", ".A..X.", "......", "......", ".X..A.", "......"},
       {1, 1},
       {4, 4},
       {{1, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {4, 3}, {4, 4}}},
      {"only three turns would do", {".....", ".AXX.", ".XA..", ".XXX.", "....."}, {2, 2}, {1, 1}, {}},
      {"the same cell never links", {"....", ".A..", "...."}, {1, 1}, {1, 1}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ItemList g = Board(c.board);
    EXPECT_EQ(GameModel::CheckLink(c.a, c.b, g), c.path);
    EXPECT_EQ(GameModel::CanLink(c.a, c.b, g), !c.path.empty());
  }
}

TEST(GameModel, ScanListsMiddleSegmentsInSearchOrder) {
  ItemList g = Board({"......", ".A..X.", "......", "......", ".X..A.", "......"});
  // Column sweeps (left of a, then right), then row sweeps (above, then below); every usable
  // segment is listed even when its legs are blocked.
  std::vector<Line> expected = {
      {{1, 0}, {4, 0}, 0}, {{1, 2}, {4, 2}, 0}, {{1, 3}, {4, 3}, 0}, {{1, 5}, {4, 5}, 0},
      {{0, 1}, {0, 4}, 1}, {{2, 1}, {2, 4}, 1}, {{3, 1}, {3, 4}, 1}, {{5, 1}, {5, 4}, 1},
  };
  EXPECT_EQ(GameModel::Scan({1, 1}, {4, 4}, g), expected);
  EXPECT_EQ(GameModel::CheckTwoCorner({1, 1}, {4, 4}, g),
            (PointList{{1, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {4, 3}, {4, 4}}));
  EXPECT_TRUE(GameModel::CheckOneCorner({1, 1}, {4, 4}, g).empty());
}

TEST(GameModel, StraightChecksRejectTheSameCellAndIgnoreTheEnds) {
  ItemList g = Board({".....", ".AXA.", "....."});
  EXPECT_FALSE(GameModel::CheckHorizon({1, 1}, {1, 1}, g));
  EXPECT_FALSE(GameModel::CheckVertical({1, 1}, {1, 1}, g));
  EXPECT_FALSE(GameModel::CheckHorizon({1, 1}, {1, 3}, g));
  EXPECT_TRUE(GameModel::CheckHorizon({1, 1}, {1, 2}, g));
  EXPECT_TRUE(GameModel::CheckVertical({0, 2}, {2, 2}, Board({".....", ".A.A.", "....."})));
}

TEST(GameModel, CheckPathListRunsFromAToB) {
  ItemList g = MakeEmptyGrid(4, 4);
  EXPECT_EQ(GameModel::CheckPathList({1, 1}, {1, 4}, g), (PointList{{1, 2}, {1, 3}}));
  EXPECT_EQ(GameModel::CheckPathList({1, 4}, {1, 1}, g), (PointList{{1, 3}, {1, 2}}));
  EXPECT_EQ(GameModel::CheckPathList({4, 2}, {1, 2}, g), (PointList{{3, 2}, {2, 2}}));
  EXPECT_TRUE(GameModel::CheckPathList({2, 2}, {3, 2}, g).empty());
  EXPECT_TRUE(GameModel::CheckPathList({2, 2}, {2, 2}, g).empty());
}

TEST(GameModel, IsFinishIgnoresTheRimAndClearedCells) {
  ItemList g = Board({"....", ".AA.", "...."});
  EXPECT_FALSE(GameModel::IsFinish(g));
  g[1][1].hasItem = false;
  EXPECT_FALSE(GameModel::IsFinish(g));
  g[1][2].hasItem = false;
  EXPECT_TRUE(GameModel::IsFinish(g));
  EXPECT_TRUE(GameModel::IsFinish(MakeEmptyGrid(8, 5)));
}

TEST(GameModel, LinkablePairsInRowMajorOrder) {
  ItemList g = Board({"......", ".ABA..", ".B..A.", "......"});
  using Pair = std::pair<Point, Point>;
  std::vector<Pair> expected = {{{1, 1}, {1, 3}}, {{1, 1}, {2, 4}}, {{1, 2}, {2, 1}}, {{1, 3}, {2, 4}}};
  EXPECT_EQ(FindLinkablePairs(g), expected);
  EXPECT_TRUE(FindLinkablePairs(MakeEmptyGrid(3, 3)).empty());
  EXPECT_TRUE(FindLinkablePairs(Board({".....", ".ACD.", ".EA..", ".FGH.", "....."})).empty());
}

TEST(GameModel, AnswerTexts) {
  EXPECT_STREQ(GameModel::BACK_GAME_CONTIUE, "contiue");
  EXPECT_STREQ(GameModel::BACK_GAME_ADDTIME, "addTime");
}

}  // namespace
}  // namespace qm
