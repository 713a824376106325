// The plain link search written out step by step (fresh lists, full candidate scan, every pair
// tested): the yardstick the production search is measured and checked against.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "game/game_model.h"

namespace qm::reference {

inline bool CheckHorizon(const Point& a, const Point& b, const ItemList& itemList) {
  if (a.x == b.x && a.y == b.y) return false;
  int lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
  for (int i = lo + 1; i < hi; ++i)
    if (itemList[a.x][i].hasItem) return false;
  return true;
}

inline bool CheckVertical(const Point& a, const Point& b, const ItemList& itemList) {
  if (a.x == b.x && a.y == b.y) return false;
  int lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
  for (int i = lo + 1; i < hi; ++i)
    if (itemList[i][a.y].hasItem) return false;
  return true;
}

inline std::vector<Point> CheckPathList(const Point& a, const Point& b, const ItemList& itemList) {
  std::vector<Point> list;
  if (a.x == b.x) {
    if (a.y == b.y) return list;
    int f = a.y < b.y ? 1 : -1;
    for (int i = a.y + f; i != b.y; i += f) list.push_back(itemList[a.x][i].pos);
  } else {
    int f = a.x < b.x ? 1 : -1;
    for (int i = a.x + f; i != b.x; i += f) list.push_back(itemList[i][a.y].pos);
  }
  return list;
}

// a, the cells between a and c, c, then on to b the same way.
inline std::vector<Point> Join(const std::vector<std::vector<Point>>& pieces) {
  std::vector<Point> path;
  for (const auto& piece : pieces) path.insert(path.end(), piece.begin(), piece.end());
  return path;
}

inline std::vector<Point> CheckOneCorner(const Point& a, const Point& b, const ItemList& itemList) {
  Point c1(b.x, a.y);
  Point c2(a.x, b.y);
  if (!itemList[c1.x][c1.y].hasItem && CheckHorizon(b, c1, itemList) && CheckVertical(a, c1, itemList))
    return Join({{a}, CheckPathList(a, c1, itemList), {c1}, CheckPathList(c1, b, itemList), {b}});
  if (!itemList[c2.x][c2.y].hasItem && CheckHorizon(a, c2, itemList) && CheckVertical(b, c2, itemList))
    return Join({{a}, CheckPathList(a, c2, itemList), {c2}, CheckPathList(c2, b, itemList), {b}});
  return {};
}

inline std::vector<Line> Scan(const Point& a, const Point& b, const ItemList& itemList) {
  std::vector<Line> list;
  int rows = static_cast<int>(itemList.size());
  int cols = static_cast<int>(itemList[0].size());
  for (int i = a.y; i >= 0; --i) {
    Point p(a.x, i), q(b.x, i);
    if (!itemList[a.x][i].hasItem && !itemList[b.x][i].hasItem && CheckVertical(p, q, itemList))
      list.push_back(Line(Point(a.x, i), Point(b.x, i), 0));
  }
  for (int i = a.y; i < cols; ++i) {
    Point p(a.x, i), q(b.x, i);
    if (!itemList[a.x][i].hasItem && !itemList[b.x][i].hasItem && CheckVertical(p, q, itemList))
      list.push_back(Line(Point(a.x, i), Point(b.x, i), 0));
  }
  for (int i = a.x; i >= 0; --i) {
    Point p(i, a.y), q(i, b.y);
    if (!itemList[i][a.y].hasItem && !itemList[i][b.y].hasItem && CheckHorizon(p, q, itemList))
      list.push_back(Line(Point(i, a.y), Point(i, b.y), 1));
  }
  for (int i = a.x; i < rows; ++i) {
    Point p(i, a.y), q(i, b.y);
    if (!itemList[i][a.y].hasItem && !itemList[i][b.y].hasItem && CheckHorizon(p, q, itemList))
      list.push_back(Line(Point(i, a.y), Point(i, b.y), 1));
  }
  return list;
}

inline std::vector<Point> CheckTwoCorner(const Point& a, const Point& b, const ItemList& itemList) {
  std::vector<Line> lines = Scan(a, b, itemList);
  for (const Line& l : lines) {
    bool clear = false;
    if (l.direct == 0)
      clear = CheckHorizon(a, l.a, itemList) && CheckHorizon(b, l.b, itemList);
    else if (l.direct == 1)
      clear = CheckVertical(a, l.a, itemList) && CheckVertical(b, l.b, itemList);
    if (clear)
      return Join({{a},
                   CheckPathList(a, l.a, itemList),
                   {l.a},
                   CheckPathList(l.a, l.b, itemList),
                   {l.b},
                   CheckPathList(l.b, b, itemList),
                   {b}});
  }
  return {};
}

inline std::vector<Point> CheckLink(const Point& a, const Point& b, const ItemList& itemList) {
  if (a.x == b.x && CheckHorizon(a, b, itemList)) return Join({{a}, CheckPathList(a, b, itemList), {b}});
  if (a.y == b.y && CheckVertical(a, b, itemList)) return Join({{a}, CheckPathList(a, b, itemList), {b}});
  std::vector<Point> one = CheckOneCorner(a, b, itemList);
  if (!one.empty()) return one;
  return CheckTwoCorner(a, b, itemList);
}

// Every pair of cells p before q in row-major order that hold equal tiles and link.
inline std::vector<std::pair<Point, Point>> FindLinkablePairs(const ItemList& itemList) {
  std::vector<std::pair<Point, Point>> pairs;
  int rows = static_cast<int>(itemList.size());
  int cols = static_cast<int>(itemList[0].size());
  for (int i = 0; i < rows * cols; ++i) {
    const Item& p = itemList[i / cols][i % cols];
    for (int j = i + 1; j < rows * cols; ++j) {
      const Item& q = itemList[j / cols][j % cols];
      if (p.hasItem && q.hasItem && p.itemType == q.itemType && !CheckLink(p.pos, q.pos, itemList).empty())
        pairs.emplace_back(p.pos, q.pos);
    }
  }
  return pairs;
}

}  // namespace qm::reference
