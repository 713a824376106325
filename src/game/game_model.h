// The board's data (cells, coordinates) and the link rules: may two tiles be joined by a path of at
// most two turns through empty cells, and by which path.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace qm {

// A grid coordinate: x is the row (0 at the top), y the column (0 at the left).
struct Point {
  int32_t x = 0;
  int32_t y = 0;
  Point() = default;
  Point(int32_t xx, int32_t yy) : x(xx), y(yy) {}
  bool operator==(const Point&) const = default;
};

// One candidate middle segment of a two-turn link. direct 0: the middle runs along a column and the
// legs along rows; 1: the middle runs along a row and the legs along columns. a lies on the first
// tile's row (0) or column (1), b on the second tile's.
struct Line {
  Point a;
  Point b;
  int32_t direct = 0;
  Line() = default;
  Line(Point aa, Point bb, int32_t dir) : a(aa), b(bb), direct(dir) {}
  bool operator==(const Line&) const = default;
};

// The pure data of one cell. The level screen keeps its views apart and finds them through view.
struct Item {
  bool hasItem = false;   // the cell holds a tile; never set on the rim
  Point pos;              // the cell's own coordinates, kept equal to its indices in the grid
  int32_t itemType = -1;  // picture type from 1; -1 on the rim and for cells restored empty
  bool isBomb = false;
  int32_t view = -1;  // handle of the cell's view, owned by the level screen; moves with the cell
};

// The board: rows of cells, itemList[x][y], two cells larger than the playing area each way so the
// outer ring is an empty rim paths may run along.
using ItemList = std::vector<std::vector<Item>>;
using PointList = std::vector<Point>;

// Stateless link rules. Points must lie inside the grid; the grid is rectangular with >= 1 row.
class GameModel {
 public:
  // Answers of the pause and revive pop-ups to the level screen.
  static constexpr const char* BACK_GAME_CONTIUE = "contiue";
  static constexpr const char* BACK_GAME_CLOSE = "close";
  static constexpr const char* BACK_GAME_RESTART = "restart";
  static constexpr const char* BACK_GAME_ADDTIME = "addTime";
  static constexpr const char* BACK_GAME_FAIL = "fail";

  // The path (first tile to second, both included) of a link of at most two turns, or empty. Tries a
  // straight row, a straight column, one turn, then two turns, and returns the first found.
  static PointList CheckLink(const Point& a, const Point& b, const ItemList& itemList);
  // The cells strictly between a and b along row a.x (column a.y) are empty; false for the same cell.
  static bool CheckHorizon(const Point& a, const Point& b, const ItemList& itemList);
  static bool CheckVertical(const Point& a, const Point& b, const ItemList& itemList);
  // One turn: through c1 = (b.x, a.y) first, else c2 = (a.x, b.y).
  static PointList CheckOneCorner(const Point& a, const Point& b, const ItemList& itemList);
  // Two turns: the first usable middle segment in Scan order whose legs are clear.
  static PointList CheckTwoCorner(const Point& a, const Point& b, const ItemList& itemList);
  // Every usable middle segment in search order: columns left of a (nearest first), columns right,
  // rows above, rows below.
  static std::vector<Line> Scan(const Point& a, const Point& b, const ItemList& itemList);
  // The points strictly between a and b on their common row or column, from a towards b.
  static PointList CheckPathList(const Point& a, const Point& b, const ItemList& itemList);
  // No cell holds a tile.
  static bool IsFinish(const ItemList& itemList);

  // Same answer as !CheckLink(...).empty(), without building the path.
  static bool CanLink(const Point& a, const Point& b, const ItemList& itemList);
};

// Every pair of equal tiles that link, in the level screen's search order: p before q in row-major
// order (q in a later row, or the same row at a larger column), p the outer loop.
std::vector<std::pair<Point, Point>> FindLinkablePairs(const ItemList& itemList);

// A grid of rows x cols playing cells plus the rim, all empty, each cell's pos set.
ItemList MakeEmptyGrid(int rows, int cols);

}  // namespace qm
