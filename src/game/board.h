// The level's board as plain data: dealing pairs, restoring a saved board, matching, sliding the
// tiles after a match, the list of linkable pairs and the free reshuffle. No views, no engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/random.h"
#include "game/game_model.h"

namespace qm {

// A tile whose cell changed in a slide: its view (Item::view) goes to the cell at `to`.
struct TileMove {
  int32_t view = -1;
  Point from;
  Point to;
};

// How the tiles slide after a match (LevelConfig::moveType).
enum MoveType : int32_t {
  MOVE_NONE = 0,
  MOVE_DOWN = 1,
  MOVE_LEFT = 2,
  MOVE_UP = 3,
  MOVE_RIGHT = 4,
  MOVE_CYCLE = 5,
};

class Board {
 public:
  // Free reshuffles tried before the board is mended by hand so a pair surely links.
  static constexpr int MAX_RANDOM_RESHUFFLES = 200;

  // Exchanges two entries.
  static void Swap(std::vector<int32_t>& list, size_t i, size_t j);
  // For k from 1 to n - 1 swaps entry k - 1 with one drawn from k to n - 2 (n - 1 at the last
  // step), so no entry is swapped with itself.
  static void RandomSort1(std::vector<int32_t>& list, eng::Random& rng);
  // The types of a fresh deal of `cells` playing cells: pairs of types drawn from 1..typeCount,
  // shuffled. With an odd count the surplus cell gets -1 (it stays empty) so every tile has a
  // partner.
  static std::vector<int32_t> RandomType(int cells, int typeCount, eng::Random& rng);
  // A type folded into a theme's range 1..typeCount (unchanged for -1 or a typeCount of 0).
  static int32_t FoldType(int32_t type, int32_t typeCount);

  int row() const { return row_; }
  int col() const { return col_; }
  int rows() const { return row_ + 2; }  // with the rim
  int cols() const { return col_ + 2; }
  ItemList& itemList() { return itemList_; }
  const ItemList& itemList() const { return itemList_; }
  Item& at(Point p) { return itemList_[static_cast<size_t>(p.x)][static_cast<size_t>(p.y)]; }
  const Item& at(Point p) const { return itemList_[static_cast<size_t>(p.x)][static_cast<size_t>(p.y)]; }
  bool Inside(Point p) const { return p.x >= 0 && p.y >= 0 && p.x < rows() && p.y < cols(); }

  // A fresh deal of row x col tiles. With haveBomb one tile becomes the bomb: column drawn first
  // from 1..col-1, then row from 1..row-1 (never the last playing row or column); when that cell
  // is the empty surplus cell of an odd board, the next tile in row-major order takes it.
  void Deal(int row, int col, int typeCount, bool haveBomb, eng::Random& rng);
  // Rebuilds a saved board: `types` holds every cell, rim included, row-major, -1 for empty
  // cells; types are folded into 1..typeCount. False (and the board untouched) when the list does
  // not fit the size or some type is left without a partner.
  bool Restore(int row, int col, int typeCount, const std::vector<int32_t>& types, int32_t bobmPos);
  // Every cell, rim included, row-major: the tile type, or -1 for a cell without a tile.
  std::vector<int32_t> Snapshot() const;

  // The bomb tile's cell, or (-1, -1) when the board has none (or it was matched away).
  Point BombPos() const;
  bool HasLiveBomb() const;

  // The path joining two tiles of the same type, or empty.
  PointList Link(Point a, Point b) const;
  // Takes both tiles off the board (their cells keep their type, so slides fill them).
  void Remove(Point a, Point b);
  // Slides the tiles by one step of a move type (1..4; anything else slides nothing). The grid
  // and every pos are final on return; the moves say which views go where.
  std::vector<TileMove> Slide(int32_t moveType);
  // True when no cell holds a tile.
  bool IsFinish() const { return GameModel::IsFinish(itemList_); }
  // Number of tiles on the board.
  int TileCount() const;
  // Every type occurs an even number of times.
  bool TilesPaired() const;

  // Rebuilds canLinkList; while it stays empty and tiles remain, reshuffles for free, and after
  // maxShuffles fruitless shuffles mends the board so a pair links. Returns the number of
  // reshuffles.
  int CheckHaveCanLink(eng::Random& rng, int maxShuffles = MAX_RANDOM_RESHUFFLES);
  // Deals the remaining tiles' types out again over the same cells (positions, bomb and empty
  // cells stay).
  void ResetCard(eng::Random& rng);
  // Every linkable pair of the last search, first before second in row-major order.
  const std::vector<std::pair<Point, Point>>& canLinkList() const { return canLinkList_; }

  // Gives every tile its type folded into a new theme's range.
  void Refold(int32_t typeCount);

 private:
  // After too many fruitless shuffles: gives the first two tiles in row-major order the same
  // type, by exchanging the second's type with that of a partner of the first. Nothing stands
  // between those two tiles and the rim, so they always link.
  void MendLink();
  void Build(int row, int col, const std::vector<int32_t>& types, Point bomb);

  int row_ = 0;
  int col_ = 0;
  ItemList itemList_;
  std::vector<std::pair<Point, Point>> canLinkList_;
};

}  // namespace qm
