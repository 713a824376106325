// Seeded random boards for the link search's benchmark and its equivalence test.
#pragma once

#include <vector>

#include "engine/random.h"
#include "game/game_model.h"

namespace qm::boards {

// rows x cols playing cells plus the rim; about fillPercent of the playing cells hold tiles, dealt
// in pairs of types 1..typeCount and placed at random.
inline ItemList RandomBoard(int rows, int cols, int fillPercent, int typeCount, eng::Random& random) {
  ItemList g = MakeEmptyGrid(rows, cols);
  std::vector<Point> cells;
  for (int x = 1; x <= rows; ++x)
    for (int y = 1; y <= cols; ++y) cells.emplace_back(x, y);
  for (int k = static_cast<int>(cells.size()) - 1; k > 0; --k)
    std::swap(cells[k], cells[random.Range(0, k + 1)]);
  int tiles = (rows * cols * fillPercent / 100) & ~1;
  for (int k = 0; k < tiles; k += 2) {
    int type = random.Range(1, typeCount + 1);
    for (int m = 0; m < 2; ++m) {
      Item& item = g[cells[k + m].x][cells[k + m].y];
      item.hasItem = true;
      item.itemType = type;
    }
  }
  return g;
}

}  // namespace qm::boards
