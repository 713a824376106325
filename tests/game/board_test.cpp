// The board without views: deals come in pairs, saved boards come back, slides close gaps past
// frozen cells, and a blocked board is reshuffled until a pair links.
#include "game/board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using qm::Board;
using qm::Point;

// Playing area only (the rim is added): a letter is a tile (A = type 1), '_' a cell whose tile
// was matched away (slides fill it), '.' a cell restored empty (frozen). Tiles get view numbers
// in row-major order.
Board Make(const std::vector<std::string>& rows) {
  const int r = static_cast<int>(rows.size()), c = static_cast<int>(rows[0].size());
  Board b;
  EXPECT_TRUE(b.Restore(r, c, 0, std::vector<int32_t>(static_cast<size_t>((r + 2) * (c + 2)), -1), -1));
  int view = 0;
  for (int i = 0; i < r; ++i) {
    for (int j = 0; j < c; ++j) {
      qm::Item& cell = b.at(Point(i + 1, j + 1));
      char ch = rows[static_cast<size_t>(i)][static_cast<size_t>(j)];
      cell.hasItem = ch >= 'A' && ch <= 'Z';
      cell.itemType = cell.hasItem ? ch - 'A' + 1 : ch == '_' ? 99 : -1;
      if (cell.hasItem) cell.view = view++;
    }
  }
  return b;
}

std::vector<std::string> Show(const Board& b) {
  std::vector<std::string> out;
  for (int i = 1; i <= b.row(); ++i) {
    std::string line;
    for (int j = 1; j <= b.col(); ++j) {
      const qm::Item& cell = b.at(Point(i, j));
      line += cell.hasItem ? static_cast<char>('A' + cell.itemType - 1) : cell.itemType == -1 ? '.' : '_';
    }
    out.push_back(line);
  }
  return out;
}

void ExpectPositionsMatchIndices(const Board& b) {
  for (int i = 0; i < b.rows(); ++i)
    for (int j = 0; j < b.cols(); ++j) EXPECT_EQ(b.at(Point(i, j)).pos, Point(i, j));
}

TEST(BoardShuffle, RandomSort1NeverKeepsAnEntryInPlaceOfItself) {
  eng::Random rng(3);
  std::vector<int32_t> one{7};
  Board::RandomSort1(one, rng);
  EXPECT_EQ(one, std::vector<int32_t>{7});
  for (int k = 0; k < 20; ++k) {
    std::vector<int32_t> two{1, 2};
    Board::RandomSort1(two, rng);
    EXPECT_EQ(two, (std::vector<int32_t>{2, 1}));
  }
  // The shuffle is a permutation: the multiset survives.
  std::vector<int32_t> many{1, 1, 2, 3, 3, 3, 9};
  std::vector<int32_t> shuffled = many;
  Board::RandomSort1(shuffled, rng);
  std::sort(shuffled.begin(), shuffled.end());
  EXPECT_EQ(shuffled, many);
}

TEST(BoardDeal, EveryDealComesInPairsAndOddBoardsLeaveOneCellEmpty) {
  struct Case {
    int row, col, typeCount;
    bool bomb;
  };
  for (Case c : {Case{8, 5, 20, false}, Case{6, 4, 3, true}, Case{12, 7, 20, true}, Case{3, 3, 4, true},
                 Case{1, 1, 5, false}, Case{5, 7, 2, true}}) {
    for (uint64_t seed = 1; seed <= 30; ++seed) {
      eng::Random rng(seed);
      Board b;
      b.Deal(c.row, c.col, c.typeCount, c.bomb, rng);
      SCOPED_TRACE(std::to_string(c.row) + "x" + std::to_string(c.col) + " seed " + std::to_string(seed));
      ASSERT_EQ(b.rows(), c.row + 2);
      ASSERT_EQ(b.cols(), c.col + 2);
      int rimTiles = 0, empty = 0;
      for (int i = 0; i < b.rows(); ++i) {
        for (int j = 0; j < b.cols(); ++j) {
          const qm::Item& cell = b.at(Point(i, j));
          bool rim = i == 0 || j == 0 || i == b.rows() - 1 || j == b.cols() - 1;
          if (rim)
            rimTiles += cell.hasItem || cell.itemType != -1;
          else if (!cell.hasItem)
            ++empty;
          if (cell.hasItem) {
            EXPECT_GE(cell.itemType, 1);
            EXPECT_LE(cell.itemType, c.typeCount);
          }
        }
      }
      EXPECT_EQ(rimTiles, 0);
      EXPECT_EQ(empty, (c.row * c.col) % 2);
      EXPECT_TRUE(b.TilesPaired());
      EXPECT_EQ(b.TileCount(), c.row * c.col / 2 * 2);
      ExpectPositionsMatchIndices(b);
      Point bomb = b.BombPos();
      if (c.bomb && c.row > 1 && c.col > 1) {
        ASSERT_GE(bomb.x, 0);
        EXPECT_TRUE(b.at(bomb).hasItem);
        // Never on the last playing row or column, except where an odd board's empty cell
        // pushed it one cell on.
        if (c.row * c.col % 2 == 0) {
          EXPECT_LT(bomb.x, c.row);
          EXPECT_LT(bomb.y, c.col);
        }
      } else {
        EXPECT_EQ(bomb, Point(-1, -1));
      }
    }
  }
}

TEST(BoardDeal, SameSeedSameDeal) {
  eng::Random a(42), b(42);
  Board x, y;
  x.Deal(8, 5, 20, true, a);
  y.Deal(8, 5, 20, true, b);
  EXPECT_EQ(x.Snapshot(), y.Snapshot());
  EXPECT_EQ(x.BombPos(), y.BombPos());
}

TEST(BoardRestore, SavedBoardComesBackCellForCell) {
  eng::Random rng(5);
  Board dealt;
  dealt.Deal(8, 5, 20, true, rng);
  Point gone;  // a partner of the tile at (1, 1), matched away with it
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 5; ++j)
      if (Point(i, j) != Point(1, 1) && dealt.at(Point(i, j)).itemType == dealt.at(Point(1, 1)).itemType)
        gone = Point(i, j);
  dealt.Remove(Point(1, 1), gone);
  std::vector<int32_t> saved = dealt.Snapshot();
  ASSERT_EQ(saved.size(), 70u);
  int32_t bombIndex = dealt.BombPos().x * 7 + dealt.BombPos().y;

  Board back;
  ASSERT_TRUE(back.Restore(8, 5, 20, saved, bombIndex));
  EXPECT_EQ(back.Snapshot(), saved);
  EXPECT_EQ(back.BombPos(), dealt.BombPos());
  EXPECT_FALSE(back.at(Point(1, 1)).hasItem);
  EXPECT_EQ(back.at(Point(1, 1)).itemType, -1);  // restored empty: frozen for slides
  ExpectPositionsMatchIndices(back);
}

TEST(BoardRestore, RefusesListsThatDoNotFitOrLeaveATileAlone) {
  std::vector<int32_t> ok(30, -1);  // 3 x 4 board
  ok[7] = ok[8] = 3;                // (1, 1) and (1, 2)
  struct Case {
    const char* what;
    int row, col;
    std::vector<int32_t> list;
    bool fits;
  };
  std::vector<int32_t> lonely = ok;
  lonely[9] = 5;
  std::vector<int32_t> shortList(ok.begin(), ok.end() - 1);
  for (const Case& c : {Case{"fits", 3, 4, ok, true}, Case{"other size", 4, 3, ok, true},
                        Case{"too short", 3, 4, shortList, false}, Case{"lonely tile", 3, 4, lonely, false},
                        Case{"negative size", -1, 4, ok, false}}) {
    Board b;
    EXPECT_EQ(b.Restore(c.row, c.col, 8, c.list, -1), c.fits) << c.what;
  }
  // Types beyond the theme fold back into its range; equal stays equal; zero and below are empty;
  // the rim never holds a tile; a bomb index on an empty cell is no bomb.
  std::vector<int32_t> odd = ok;
  odd[7] = odd[8] = 9;
  odd[9] = 0;
  odd[0] = 4;
  Board b;
  ASSERT_TRUE(b.Restore(3, 4, 8, odd, 9));
  EXPECT_EQ(b.at(Point(1, 1)).itemType, 1);
  EXPECT_EQ(b.at(Point(1, 2)).itemType, 1);
  EXPECT_FALSE(b.at(Point(1, 3)).hasItem);
  EXPECT_FALSE(b.at(Point(0, 0)).hasItem);
  EXPECT_FALSE(b.HasLiveBomb());
}

TEST(BoardSlide, EachModeClosesGapsTowardsItsSideAndSkipsFrozenCells) {
  struct Case {
    const char* what;
    int32_t moveType;
    std::vector<std::string> before, after;
  };
  const Case cases[] = {
      {"down: A, gap, B", qm::MOVE_DOWN, {"A", "_", "B"}, {"_", "A", "B"}},
      {"left: gap, gap, C, D", qm::MOVE_LEFT, {"__CD"}, {"CD__"}},
      {"up keeps order", qm::MOVE_UP, {"_", "A", "_", "B", "C"}, {"A", "B", "C", "_", "_"}},
      {"right", qm::MOVE_RIGHT, {"A_B_"}, {"__AB"}},
      {"a frozen cell is jumped, never filled", qm::MOVE_LEFT, {"_.AB"}, {"A.B_"}},
      {"frozen at the wall", qm::MOVE_DOWN, {"A", "_", "."}, {"_", "A", "."}},
      {"none", qm::MOVE_NONE, {"A_", "_B"}, {"A_", "_B"}},
      {"unknown mode slides nothing", 9, {"A_", "_B"}, {"A_", "_B"}},
      {"every column", qm::MOVE_DOWN, {"AB", "__", "C_"}, {"__", "A_", "CB"}},
  };
  for (const Case& c : cases) {
    Board b = Make(c.before);
    std::map<int32_t, Point> viewAt;
    for (int i = 0; i < b.rows(); ++i)
      for (int j = 0; j < b.cols(); ++j)
        if (b.at(Point(i, j)).hasItem) viewAt[b.at(Point(i, j)).view] = Point(i, j);
    std::vector<qm::TileMove> moves = b.Slide(c.moveType);
    EXPECT_EQ(Show(b), c.after) << c.what;
    ExpectPositionsMatchIndices(b);
    for (const qm::TileMove& m : moves) {
      EXPECT_EQ(viewAt[m.view], m.from) << c.what;
      EXPECT_EQ(b.at(m.to).view, m.view) << c.what;
      viewAt[m.view] = m.to;
    }
    for (const auto& [view, p] : viewAt) EXPECT_EQ(b.at(p).view, view) << c.what;
  }
}

TEST(BoardSlide, TheEmptyCellMovesWithTheSlide) {
  Board b = Make({"A", "_", "B"});
  b.Slide(qm::MOVE_DOWN);
  EXPECT_EQ(b.at(Point(2, 1)).pos.x, 2);
  EXPECT_TRUE(b.at(Point(2, 1)).hasItem);
  EXPECT_FALSE(b.at(Point(1, 1)).hasItem);
  EXPECT_EQ(b.at(Point(1, 1)).pos.x, 1);
}

// A full 4 x 4 board where no equal pair links: partners sit on opposite sides or diagonally
// in the walled-in middle.
const std::vector<std::string> kBlocked = {"ACDB", "EGHF", "FHGE", "BDCA"};

std::map<int32_t, int> Pictures(const Board& b) {
  std::map<int32_t, int> n;
  for (int i = 1; i <= b.row(); ++i)
    for (int j = 1; j <= b.col(); ++j)
      if (b.at(Point(i, j)).hasItem) ++n[b.at(Point(i, j)).itemType];
  return n;
}

TEST(BoardLink, ABlockedBoardIsReshuffledForFreeUntilAPairLinks) {
  ASSERT_TRUE(qm::FindLinkablePairs(Make(kBlocked).itemList()).empty());
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    eng::Random rng(seed);
    Board b = Make(kBlocked);
    b.at(Point(2, 2)).hasItem = false;  // one hole, and its partner gone too
    b.at(Point(3, 3)).hasItem = false;
    std::map<int32_t, int> before = Pictures(b);
    int reshuffles = b.CheckHaveCanLink(rng);
    ASSERT_FALSE(b.canLinkList().empty());
    EXPECT_EQ(Pictures(b), before);  // the same pictures, only moved
    EXPECT_FALSE(b.at(Point(2, 2)).hasItem);
    for (auto [p, q] : b.canLinkList()) {
      EXPECT_FALSE(b.Link(p, q).empty());
      EXPECT_TRUE(p.x < q.x || (p.x == q.x && p.y < q.y));
    }
    EXPECT_EQ(reshuffles, 0);  // the holes opened a path: a board that links is left as it is
  }
  Board b = Make(kBlocked);
  eng::Random rng(2);
  EXPECT_GE(b.CheckHaveCanLink(rng), 1);
}

// Free reshuffles go on for as many tries as it takes: the count and the board are those of
// shuffling a copy with the same random draws until a pair links. Some seeds need several
// tries, so a search that gave up early (and mended the board) would show here.
TEST(BoardLink, ReshufflesGoOnUntilAPairLinks) {
  int mostNeeded = 0;
  for (uint64_t seed = 1; seed <= 400; ++seed) {
    Board b = Make(kBlocked);
    Board replay = b;
    eng::Random rng(seed), same(seed);
    int needed = 0;
    while (qm::FindLinkablePairs(replay.itemList()).empty() && needed < Board::MAX_RANDOM_RESHUFFLES) {
      replay.ResetCard(same);
      ++needed;
    }
    ASSERT_FALSE(qm::FindLinkablePairs(replay.itemList()).empty()) << "seed " << seed;
    EXPECT_EQ(b.CheckHaveCanLink(rng), needed) << "seed " << seed;
    EXPECT_EQ(b.Snapshot(), replay.Snapshot()) << "seed " << seed;
    mostNeeded = std::max(mostNeeded, needed);
  }
  EXPECT_GE(mostNeeded, 3) << "no seed needed more than one try: the table shows nothing";
}

TEST(BoardLink, WithNoShufflesLeftTheBoardIsMendedSoAPairLinks) {
  Board b = Make(kBlocked);
  std::map<int32_t, int> before = Pictures(b);
  eng::Random rng(1);
  EXPECT_EQ(b.CheckHaveCanLink(rng, 0), 0);
  ASSERT_FALSE(b.canLinkList().empty());
  EXPECT_EQ(Pictures(b), before);
  EXPECT_TRUE(b.TilesPaired());
}

TEST(BoardLink, ATappedPairMustBeEqualLinkableTiles) {
  Board b = Make({"AB", "BA"});
  EXPECT_TRUE(b.Link(Point(1, 1), Point(1, 2)).empty());  // different pictures
  EXPECT_TRUE(b.Link(Point(1, 1), Point(1, 1)).empty());  // the same tile
  EXPECT_TRUE(b.Link(Point(1, 1), Point(2, 2)).empty());  // walled in by the Bs
  b.Remove(Point(1, 2), Point(2, 1));
  EXPECT_EQ(b.Link(Point(1, 1), Point(2, 2)), (qm::PointList{Point(1, 1), Point(2, 1), Point(2, 2)}));
  b.Remove(Point(1, 1), Point(2, 2));
  EXPECT_TRUE(b.Link(Point(1, 1), Point(2, 2)).empty());  // gone
  EXPECT_TRUE(b.Link(Point(0, 0), Point(0, 1)).empty());  // the rim holds no tiles
}

}  // namespace
