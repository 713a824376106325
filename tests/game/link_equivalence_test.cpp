// The production link search must return exactly the paths of the plain step-by-step search.
#include <gtest/gtest.h>

#include "engine/random.h"
#include "game/game_model.h"
#include "link_boards.h"
#include "link_reference.h"

namespace qm {
namespace {

TEST(LinkEquivalence, EveryCellPairOnRandomBoardsGivesTheReferencePath) {
  struct Size {
    int rows, cols;
  };
  const Size sizes[] = {{1, 2}, {2, 1}, {3, 3}, {8, 5}, {10, 6}, {12, 8}};
  const int fills[] = {100, 80, 60, 40, 25, 10};
  eng::Random random(20261223);
  long pairs = 0, links = 0;
  for (const Size& s : sizes) {
    for (int fill : fills) {
      for (int round = 0; round < 2; ++round) {
        ItemList g = boards::RandomBoard(s.rows, s.cols, fill, 6, random);
        const int rows = s.rows + 2, cols = s.cols + 2;
        for (int i = 0; i < rows * cols; ++i) {
          for (int j = 0; j < rows * cols; ++j) {
            Point a(i / cols, i % cols), b(j / cols, j % cols);
            PointList want = reference::CheckLink(a, b, g);
            ASSERT_EQ(GameModel::CheckLink(a, b, g), want)
                << s.rows << "x" << s.cols << " fill " << fill << " a " << a.x << "," << a.y << " b " << b.x
                << "," << b.y;
            ASSERT_EQ(GameModel::CanLink(a, b, g), !want.empty());
            ASSERT_EQ(GameModel::CheckTwoCorner(a, b, g), reference::CheckTwoCorner(a, b, g));
            ASSERT_EQ(GameModel::Scan(a, b, g), reference::Scan(a, b, g));
            ++pairs;
            links += !want.empty();
          }
        }
        ASSERT_EQ(FindLinkablePairs(g), reference::FindLinkablePairs(g));
      }
    }
  }
  EXPECT_GT(pairs, 100000);
  EXPECT_GT(links, 10000);
}

}  // namespace
}  // namespace qm
