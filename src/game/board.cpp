// The level's board as plain data: deal, restore, match, slide, linkable pairs and reshuffle.
#include "game/board.h"

#include <algorithm>
#include <deque>
#include <map>

namespace qm {

void Board::Swap(std::vector<int32_t>& list, size_t i, size_t j) {
  std::swap(list[i], list[j]);
}

void Board::RandomSort1(std::vector<int32_t>& list, eng::Random& rng) {
  const int n = static_cast<int>(list.size());
  for (int k = 1; k < n; ++k) {
    // draw(k, n - 1) yields k..n-2, and n - 1 once the range is empty (the last step).
    int r = rng.Range(k, n - 1);
    Swap(list, static_cast<size_t>(k - 1), static_cast<size_t>(r));
  }
}

std::vector<int32_t> Board::RandomType(int cells, int typeCount, eng::Random& rng) {
  std::vector<int32_t> list;
  if (cells <= 0) return list;
  list.reserve(static_cast<size_t>(cells));
  for (int p = 0; p < cells / 2; ++p) {
    int32_t t = rng.Range(1, typeCount + 1);
    list.push_back(t);
    list.push_back(t);
  }
  if (cells % 2 != 0) list.push_back(-1);  // the surplus cell stays empty
  RandomSort1(list, rng);
  return list;
}

int32_t Board::FoldType(int32_t type, int32_t typeCount) {
  if (type == -1 || typeCount <= 0) return type;
  return ((type - 1) % typeCount) + 1;
}

void Board::Build(int row, int col, const std::vector<int32_t>& types, Point bomb) {
  row_ = row;
  col_ = col;
  itemList_ = MakeEmptyGrid(row, col);
  canLinkList_.clear();
  size_t k = 0;
  for (int i = 0; i < rows(); ++i) {
    for (int j = 0; j < cols(); ++j) {
      Item& cell = itemList_[static_cast<size_t>(i)][static_cast<size_t>(j)];
      cell.itemType = types[k++];
      cell.hasItem = cell.itemType != -1;
      cell.isBomb = cell.hasItem && bomb == Point(i, j);
    }
  }
}

void Board::Deal(int row, int col, int typeCount, bool haveBomb, eng::Random& rng) {
  row = std::max(row, 0);
  col = std::max(col, 0);
  std::vector<int32_t> dealt = RandomType(row * col, typeCount, rng);
  std::vector<int32_t> types;
  types.reserve(static_cast<size_t>((row + 2) * (col + 2)));
  size_t next = 0;
  for (int i = 0; i < row + 2; ++i)
    for (int j = 0; j < col + 2; ++j)
      types.push_back(i == 0 || j == 0 || i == row + 1 || j == col + 1 ? -1 : dealt[next++]);
  Point bomb(-1, -1);
  if (haveBomb) {
    int y = rng.Range(1, col);
    int x = rng.Range(1, row);
    bomb = Point(x, y);
    // Only an odd board has an empty playing cell; the bomb must stand on a tile.
    for (size_t idx = static_cast<size_t>(x * (col + 2) + y); idx < types.size(); ++idx) {
      if (types[idx] != -1) {
        bomb = Point(static_cast<int>(idx) / (col + 2), static_cast<int>(idx) % (col + 2));
        break;
      }
    }
  }
  Build(row, col, types, bomb);
}

bool Board::Restore(int row, int col, int typeCount, const std::vector<int32_t>& saved, int32_t bobmPos) {
  if (row < 0 || col < 0) return false;
  const int R = row + 2, C = col + 2;
  if (saved.size() != static_cast<size_t>(R) * static_cast<size_t>(C)) return false;
  std::vector<int32_t> types(saved.size(), -1);
  std::map<int32_t, int> counts;
  for (int i = 1; i <= row; ++i) {
    for (int j = 1; j <= col; ++j) {
      size_t k = static_cast<size_t>(i * C + j);
      // Types start at 1; anything below is an empty cell. The rim never holds a tile.
      if (saved[k] >= 1) {
        types[k] = FoldType(saved[k], typeCount);
        ++counts[types[k]];
      }
    }
  }
  for (const auto& [type, n] : counts)
    if (n % 2 != 0) return false;
  Point bomb(-1, -1);
  if (bobmPos >= 0 && static_cast<size_t>(bobmPos) < types.size()) bomb = Point(bobmPos / C, bobmPos % C);
  Build(row, col, types, bomb);
  return true;
}

std::vector<int32_t> Board::Snapshot() const {
  std::vector<int32_t> list;
  list.reserve(static_cast<size_t>(rows() * cols()));
  for (const auto& r : itemList_)
    for (const Item& cell : r) list.push_back(cell.hasItem ? cell.itemType : -1);
  return list;
}

Point Board::BombPos() const {
  for (const auto& r : itemList_)
    for (const Item& cell : r)
      if (cell.isBomb) return cell.pos;
  return Point(-1, -1);
}

bool Board::HasLiveBomb() const {
  Point p = BombPos();
  return p.x >= 0 && at(p).hasItem;
}

PointList Board::Link(Point a, Point b) const {
  if (!Inside(a) || !Inside(b) || a == b) return {};
  const Item& first = at(a);
  const Item& second = at(b);
  if (!first.hasItem || !second.hasItem || first.itemType != second.itemType) return {};
  return GameModel::CheckLink(a, b, itemList_);
}

void Board::Remove(Point a, Point b) {
  if (Inside(a)) at(a).hasItem = false;
  if (Inside(b)) at(b).hasItem = false;
}

namespace {

// One line of cells (a row or a column), slid towards its start. Cells of type -1 (the rim,
// and cells restored empty) stay where they are and are never filled; tiles pass over them.
template <typename CellAt>
void SlideLine(int n, bool fromStart, CellAt cellAt, std::vector<std::pair<int, int>>& moved) {
  std::deque<int> free;
  for (int s = 0; s < n; ++s) {
    int c = fromStart ? s : n - 1 - s;
    Item& t = cellAt(c);
    if (t.itemType == -1) continue;
    if (!t.hasItem) {
      free.push_back(c);
      continue;
    }
    if (free.empty()) continue;
    int f = free.front();
    free.pop_front();
    std::swap(cellAt(c), cellAt(f));
    moved.emplace_back(c, f);
    free.push_back(c);
  }
}

}  // namespace

std::vector<TileMove> Board::Slide(int32_t moveType) {
  std::vector<TileMove> moves;
  std::vector<std::pair<int, int>> moved;
  if (moveType == MOVE_LEFT || moveType == MOVE_RIGHT) {
    for (int i = 0; i < rows(); ++i) {
      auto& line = itemList_[static_cast<size_t>(i)];
      moved.clear();
      SlideLine(
          cols(), moveType == MOVE_LEFT, [&](int c) -> Item& { return line[static_cast<size_t>(c)]; }, moved);
      for (auto [from, to] : moved)
        moves.push_back({line[static_cast<size_t>(to)].view, Point(i, from), Point(i, to)});
      for (int c = 0; c < cols(); ++c) line[static_cast<size_t>(c)].pos = Point(i, c);
    }
  } else if (moveType == MOVE_DOWN || moveType == MOVE_UP) {
    for (int j = 0; j < cols(); ++j) {
      auto cell = [&](int r) -> Item& { return itemList_[static_cast<size_t>(r)][static_cast<size_t>(j)]; };
      moved.clear();
      SlideLine(rows(), moveType == MOVE_UP, cell, moved);
      for (auto [from, to] : moved) moves.push_back({cell(to).view, Point(from, j), Point(to, j)});
      for (int r = 0; r < rows(); ++r) cell(r).pos = Point(r, j);
    }
  }
  return moves;
}

int Board::TileCount() const {
  int n = 0;
  for (const auto& r : itemList_)
    for (const Item& cell : r) n += cell.hasItem ? 1 : 0;
  return n;
}

bool Board::TilesPaired() const {
  std::map<int32_t, int> counts;
  for (const auto& r : itemList_)
    for (const Item& cell : r)
      if (cell.hasItem) ++counts[cell.itemType];
  return std::all_of(counts.begin(), counts.end(), [](const auto& kv) { return kv.second % 2 == 0; });
}

int Board::CheckHaveCanLink(eng::Random& rng, int maxShuffles) {
  int reshuffles = 0;
  canLinkList_ = FindLinkablePairs(itemList_);
  while (canLinkList_.empty() && TileCount() > 0) {
    if (reshuffles >= maxShuffles) {
      MendLink();
      canLinkList_ = FindLinkablePairs(itemList_);
      break;
    }
    ResetCard(rng);
    ++reshuffles;
    canLinkList_ = FindLinkablePairs(itemList_);
  }
  return reshuffles;
}

void Board::ResetCard(eng::Random& rng) {
  std::vector<int32_t> typeList;
  for (const auto& r : itemList_)
    for (const Item& cell : r)
      if (cell.hasItem) typeList.push_back(cell.itemType);
  RandomSort1(typeList, rng);
  size_t k = 0;
  for (auto& r : itemList_)
    for (Item& cell : r)
      if (cell.hasItem) cell.itemType = typeList[k++];
}

void Board::MendLink() {
  Item* first = nullptr;
  Item* second = nullptr;
  for (auto& r : itemList_) {
    for (Item& cell : r) {
      if (!cell.hasItem) continue;
      if (!first) {
        first = &cell;
      } else if (!second) {
        second = &cell;
      } else if (cell.itemType == first->itemType) {
        std::swap(cell.itemType, second->itemType);
        return;
      }
    }
  }
}

void Board::Refold(int32_t typeCount) {
  for (auto& r : itemList_)
    for (Item& cell : r)
      if (cell.hasItem) cell.itemType = FoldType(cell.itemType, typeCount);
}

}  // namespace qm
