// Link rules. The searches take the same shapes in the same order as the plain exhaustive search
// (straight, one turn through c1 then c2, two turns in sweep order) but stop at the first hit and
// build no lists until a path is found.
#include "game/game_model.h"

#include <algorithm>
#include <cstdlib>

namespace qm {
namespace {

inline bool Free(const ItemList& g, int x, int y) {
  return !g[x][y].hasItem;
}

enum class Kind { None, Straight, OneCorner, TwoCorner };

// A found link without its path: the corners it turns at.
struct Shape {
  Kind kind = Kind::None;
  Point c1;
  Point c2;
};

// Appends the cells strictly between from and to, then to.
void AppendLeg(PointList& path, const Point& from, const Point& to, const ItemList& g) {
  if (from.x == to.x) {
    int f = from.y < to.y ? 1 : -1;
    for (int y = from.y + f; y != to.y; y += f) path.push_back(g[from.x][y].pos);
  } else {
    int f = from.x < to.x ? 1 : -1;
    for (int x = from.x + f; x != to.x; x += f) path.push_back(g[x][from.y].pos);
  }
  path.push_back(to);
}

int Span(const Point& p, const Point& q) {
  return std::abs(p.x - q.x) + std::abs(p.y - q.y);
}

// Occupancy read straight from the grid (single searches).
class DirectView {
 public:
  explicit DirectView(const ItemList& g)
      : g_(g), rows_(static_cast<int>(g.size())), cols_(static_cast<int>(g[0].size())) {}
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  bool Free(int x, int y) const { return !g_[x][y].hasItem; }
  bool Horizon(const Point& a, const Point& b) const { return GameModel::CheckHorizon(a, b, g_); }
  bool Vertical(const Point& a, const Point& b) const { return GameModel::CheckVertical(a, b, g_); }

 private:
  const ItemList& g_;
  int rows_, cols_;
};

// Occupancy with prefix counts per row and column, built once for a search over many pairs: every
// straight-segment test is then two subtractions.
class CountedView {
 public:
  explicit CountedView(const ItemList& g)
      : rows_(static_cast<int>(g.size())),
        cols_(static_cast<int>(g[0].size())),
        occupied_(static_cast<size_t>(rows_ * cols_)),
        rowCount_(static_cast<size_t>(rows_ * (cols_ + 1))),
        colCount_(static_cast<size_t>(cols_ * (rows_ + 1))) {
    for (int x = 0; x < rows_; ++x)
      for (int y = 0; y < cols_; ++y) {
        bool o = g[x][y].hasItem;
        occupied_[At(x, y)] = o;
        rowCount_[x * (cols_ + 1) + y + 1] = rowCount_[x * (cols_ + 1) + y] + o;
        colCount_[y * (rows_ + 1) + x + 1] = colCount_[y * (rows_ + 1) + x] + o;
      }
  }
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  bool Free(int x, int y) const { return !occupied_[At(x, y)]; }
  bool Horizon(const Point& a, const Point& b) const {
    if (a.x == b.x && a.y == b.y) return false;
    int lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
    const int* row = &rowCount_[static_cast<size_t>(a.x * (cols_ + 1))];
    return hi <= lo + 1 || row[hi] == row[lo + 1];
  }
  bool Vertical(const Point& a, const Point& b) const {
    if (a.x == b.x && a.y == b.y) return false;
    int lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
    const int* col = &colCount_[static_cast<size_t>(a.y * (rows_ + 1))];
    return hi <= lo + 1 || col[hi] == col[lo + 1];
  }

 private:
  size_t At(int x, int y) const { return static_cast<size_t>(x * cols_ + y); }
  int rows_, cols_;
  std::vector<char> occupied_;
  std::vector<int> rowCount_;  // row x: occupied cells in columns < y at [x * (cols + 1) + y]
  std::vector<int> colCount_;  // column y: occupied cells in rows < x at [y * (rows + 1) + x]
};

// First two-turn middle segment in sweep order whose legs are clear.
//
// Along a sweep away from a, the leg from a to the corner on a's line is clear exactly while every
// cell passed so far is free, so the sweep ends at the first occupied cell (the corner cell itself
// must be free too). The corner on b's line is usable when it lies inside the run of free cells
// that reaches b along b's line; that run is measured once. Column a.y (row a.x) never qualifies:
// its corner is a itself and a leg from a cell to itself is refused.
template <typename View>
bool FindTwoCorner(const Point& a, const Point& b, const View& v, Shape& out) {
  const int rows = v.Rows();
  const int cols = v.Cols();

  if (a.x != b.x) {
    // Free run along row b.x around b: columns lo..b.y-1 and b.y+1..hi.
    int lo = b.y, hi = b.y;
    while (lo > 0 && v.Free(b.x, lo - 1)) --lo;
    while (hi < cols - 1 && v.Free(b.x, hi + 1)) ++hi;
    auto bSide = [&](int i) { return i < b.y ? i >= lo : (i > b.y && i <= hi); };
    for (int step : {-1, 1}) {
      for (int i = a.y + step; i >= 0 && i < cols; i += step) {
        if (!v.Free(a.x, i)) break;
        if (bSide(i) && v.Vertical(Point(a.x, i), Point(b.x, i))) {
          out = {Kind::TwoCorner, Point(a.x, i), Point(b.x, i)};
          return true;
        }
      }
    }
  }
  if (a.y != b.y) {
    int lo = b.x, hi = b.x;
    while (lo > 0 && v.Free(lo - 1, b.y)) --lo;
    while (hi < rows - 1 && v.Free(hi + 1, b.y)) ++hi;
    auto bSide = [&](int r) { return r < b.x ? r >= lo : (r > b.x && r <= hi); };
    for (int step : {-1, 1}) {
      for (int r = a.x + step; r >= 0 && r < rows; r += step) {
        if (!v.Free(r, a.y)) break;
        if (bSide(r) && v.Horizon(Point(r, a.y), Point(r, b.y))) {
          out = {Kind::TwoCorner, Point(r, a.y), Point(r, b.y)};
          return true;
        }
      }
    }
  }
  return false;
}

template <typename View>
bool FindOneCorner(const Point& a, const Point& b, const View& v, Shape& out) {
  Point c1(b.x, a.y);
  if (v.Free(c1.x, c1.y) && v.Horizon(b, c1) && v.Vertical(a, c1)) {
    out = {Kind::OneCorner, c1, c1};
    return true;
  }
  Point c2(a.x, b.y);
  if (v.Free(c2.x, c2.y) && v.Horizon(a, c2) && v.Vertical(b, c2)) {
    out = {Kind::OneCorner, c2, c2};
    return true;
  }
  return false;
}

template <typename View>
Shape FindLink(const Point& a, const Point& b, const View& v) {
  Shape s;
  if (a.x == b.x && v.Horizon(a, b)) {
    s.kind = Kind::Straight;
  } else if (a.y == b.y && v.Vertical(a, b)) {
    s.kind = Kind::Straight;
  } else if (!FindOneCorner(a, b, v, s)) {
    FindTwoCorner(a, b, v, s);
  }
  return s;
}

PointList BuildPath(const Point& a, const Point& b, const Shape& s, const ItemList& g) {
  PointList path;
  switch (s.kind) {
    case Kind::None:
      return path;
    case Kind::Straight:
      path.reserve(static_cast<size_t>(Span(a, b)) + 1);
      path.push_back(a);
      AppendLeg(path, a, b, g);
      return path;
    case Kind::OneCorner:
      path.reserve(static_cast<size_t>(Span(a, s.c1) + Span(s.c1, b)) + 1);
      path.push_back(a);
      AppendLeg(path, a, s.c1, g);
      AppendLeg(path, s.c1, b, g);
      return path;
    case Kind::TwoCorner:
      path.reserve(static_cast<size_t>(Span(a, s.c1) + Span(s.c1, s.c2) + Span(s.c2, b)) + 1);
      path.push_back(a);
      AppendLeg(path, a, s.c1, g);
      AppendLeg(path, s.c1, s.c2, g);
      AppendLeg(path, s.c2, b, g);
      return path;
  }
  return path;
}

}  // namespace

bool GameModel::CheckHorizon(const Point& a, const Point& b, const ItemList& itemList) {
  if (a.x == b.x && a.y == b.y) return false;
  const auto& row = itemList[a.x];
  for (int y = std::min(a.y, b.y) + 1; y < std::max(a.y, b.y); ++y)
    if (row[y].hasItem) return false;
  return true;
}

bool GameModel::CheckVertical(const Point& a, const Point& b, const ItemList& itemList) {
  if (a.x == b.x && a.y == b.y) return false;
  for (int x = std::min(a.x, b.x) + 1; x < std::max(a.x, b.x); ++x)
    if (itemList[x][a.y].hasItem) return false;
  return true;
}

PointList GameModel::CheckPathList(const Point& a, const Point& b, const ItemList& itemList) {
  PointList out;
  if (a.x == b.x) {
    if (a.y == b.y) return out;
    int f = a.y < b.y ? 1 : -1;
    for (int y = a.y + f; y != b.y; y += f) out.push_back(itemList[a.x][y].pos);
  } else {
    int f = a.x < b.x ? 1 : -1;
    for (int x = a.x + f; x != b.x; x += f) out.push_back(itemList[x][a.y].pos);
  }
  return out;
}

PointList GameModel::CheckLink(const Point& a, const Point& b, const ItemList& itemList) {
  return BuildPath(a, b, FindLink(a, b, DirectView(itemList)), itemList);
}

bool GameModel::CanLink(const Point& a, const Point& b, const ItemList& itemList) {
  return FindLink(a, b, DirectView(itemList)).kind != Kind::None;
}

PointList GameModel::CheckOneCorner(const Point& a, const Point& b, const ItemList& itemList) {
  Shape s;
  if (!FindOneCorner(a, b, DirectView(itemList), s)) return {};
  return BuildPath(a, b, s, itemList);
}

PointList GameModel::CheckTwoCorner(const Point& a, const Point& b, const ItemList& itemList) {
  Shape s;
  if (!FindTwoCorner(a, b, DirectView(itemList), s)) return {};
  return BuildPath(a, b, s, itemList);
}

std::vector<Line> GameModel::Scan(const Point& a, const Point& b, const ItemList& itemList) {
  std::vector<Line> out;
  const int rows = static_cast<int>(itemList.size());
  const int cols = static_cast<int>(itemList[0].size());
  auto column = [&](int i) {
    Point p(a.x, i), q(b.x, i);
    if (Free(itemList, p.x, p.y) && Free(itemList, q.x, q.y) && CheckVertical(p, q, itemList))
      out.emplace_back(p, q, 0);
  };
  auto row = [&](int r) {
    Point p(r, a.y), q(r, b.y);
    if (Free(itemList, p.x, p.y) && Free(itemList, q.x, q.y) && CheckHorizon(p, q, itemList))
      out.emplace_back(p, q, 1);
  };
  for (int i = a.y; i >= 0; --i) column(i);
  for (int i = a.y; i < cols; ++i) column(i);
  for (int r = a.x; r >= 0; --r) row(r);
  for (int r = a.x; r < rows; ++r) row(r);
  return out;
}

bool GameModel::IsFinish(const ItemList& itemList) {
  for (const auto& row : itemList)
    for (const Item& item : row)
      if (item.hasItem) return false;
  return true;
}

std::vector<std::pair<Point, Point>> FindLinkablePairs(const ItemList& itemList) {
  std::vector<std::pair<Point, Point>> pairs;
  const int rows = static_cast<int>(itemList.size());
  if (itemList.empty() || itemList[0].empty()) return pairs;
  const int cols = static_cast<int>(itemList[0].size());
  // Only tiles of the same type can pair, so each tile p is tried against the later tiles of its
  // own type; walking p in row-major order and those tiles in order keeps the row-major pair order.
  std::vector<int32_t> types;              // distinct types seen, in first-seen order
  std::vector<std::vector<Point>> byType;  // grid indices of each type's tiles, row-major
  std::vector<size_t> slot(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  for (int x = 0; x < rows; ++x) {
    for (int y = 0; y < cols; ++y) {
      if (!itemList[x][y].hasItem) continue;
      int32_t type = itemList[x][y].itemType;
      size_t t = static_cast<size_t>(std::find(types.begin(), types.end(), type) - types.begin());
      if (t == types.size()) {
        types.push_back(type);
        byType.emplace_back();
      }
      byType[t].emplace_back(x, y);
      slot[static_cast<size_t>(x) * static_cast<size_t>(cols) + static_cast<size_t>(y)] = t;
    }
  }
  // A tile hemmed in on all four sides can only link to a neighbour: every longer path leaves it
  // through a free neighbouring cell.
  auto free = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < rows && y < cols && !itemList[x][y].hasItem;
  };
  auto hasExit = [&](const Point& c) {
    return free(c.x - 1, c.y) || free(c.x + 1, c.y) || free(c.x, c.y - 1) || free(c.x, c.y + 1);
  };
  std::vector<size_t> seen(byType.size(), 0);
  const CountedView view(itemList);
  for (int x = 0; x < rows; ++x) {
    for (int y = 0; y < cols; ++y) {
      const Item& p = itemList[x][y];
      if (!p.hasItem) continue;
      size_t t = slot[static_cast<size_t>(x) * static_cast<size_t>(cols) + static_cast<size_t>(y)];
      const auto& later = byType[t];
      const bool pExit = hasExit(Point(x, y));
      for (size_t k = ++seen[t]; k < later.size(); ++k) {
        const Point& qi = later[k];
        const bool adjacent = std::abs(qi.x - x) + std::abs(qi.y - y) == 1;
        if (!adjacent && !(pExit && hasExit(qi))) continue;
        const Item& q = itemList[qi.x][qi.y];
        if (FindLink(p.pos, q.pos, view).kind != Kind::None) pairs.emplace_back(p.pos, q.pos);
      }
    }
  }
  return pairs;
}

ItemList MakeEmptyGrid(int rows, int cols) {
  ItemList g(static_cast<size_t>(rows + 2), std::vector<Item>(static_cast<size_t>(cols + 2)));
  for (int x = 0; x < rows + 2; ++x)
    for (int y = 0; y < cols + 2; ++y) g[x][y].pos = Point(x, y);
  return g;
}

}  // namespace qm
