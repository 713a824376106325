// Finding a pair to tap the way a player does: from what is on screen. Tiles that look the same
// (the same picture) pair when a path of at most three straight runs joins them through empty
// cells; the path may run round the outside of the board.
'use strict';

// The board's grid from the first full look at it: where the first cell's centre is and the
// distance from one cell to the next (tiles may leave whole rows later, so the grid is kept).
function gridOf(tiles) {
  const xs = [...new Set(tiles.map((t) => Math.round(t.cx)))].sort((a, b) => a - b);
  const ys = [...new Set(tiles.map((t) => Math.round(t.cy)))].sort((a, b) => a - b);
  const step = (v, fallback) => {
    let best = Infinity;
    for (let i = 1; i < v.length; i++) if (v[i] - v[i - 1] > 2) best = Math.min(best, v[i] - v[i - 1]);
    return Number.isFinite(best) ? best : fallback;
  };
  const dx = step(xs, tiles[0].w), dy = step(ys, tiles[0].h);
  return {
    x0: xs[0],
    y0: ys[0],
    dx,
    dy,
    cols: Math.round((xs[xs.length - 1] - xs[0]) / dx) + 1,
    rows: Math.round((ys[ys.length - 1] - ys[0]) / dy) + 1,
  };
}

// Each tile's cell in the grid.
function place(grid, tiles) {
  return tiles.map((t) => ({
    ...t,
    col: Math.round((t.cx - grid.x0) / grid.dx),
    row: Math.round((t.cy - grid.y0) / grid.dy),
  }));
}

// True when a path of at most two turns joins cells a and b through empty cells; the ring of
// cells just outside the board is empty too.
function links(grid, filled, a, b) {
  const R = grid.rows + 2, C = grid.cols + 2;
  const key = (r, c) => r * C + c;
  const empty = (r, c) => r >= 0 && c >= 0 && r < R && c < C && !filled.has(key(r, c));
  const start = [a.row + 1, a.col + 1], goal = [b.row + 1, b.col + 1];
  const dirs = [[1, 0], [-1, 0], [0, 1], [0, -1]];
  // Breadth-first over straight runs: every cell reachable with k turns, k = 0, 1, 2.
  const turns = new Map([[key(...start), -1]]);
  let frontier = [start];
  for (let k = 0; k <= 2; k++) {
    const next = [];
    for (const [r0, c0] of frontier)
      for (const [dr, dc] of dirs)
        for (let r = r0 + dr, c = c0 + dc; ; r += dr, c += dc) {
          if (r === goal[0] && c === goal[1]) return true;
          if (!empty(r, c)) break;
          if (!turns.has(key(r, c))) {
            turns.set(key(r, c), k);
            next.push([r, c]);
          }
        }
    frontier = next;
  }
  return false;
}

// The first pair of same-looking tiles that links, or null.
function findPair(grid, tiles) {
  const placed = place(grid, tiles);
  const filled = new Set(placed.map((t) => (t.row + 1) * (grid.cols + 2) + (t.col + 1)));
  for (let i = 0; i < placed.length; i++)
    for (let j = i + 1; j < placed.length; j++)
      if (placed[i].image && placed[i].image === placed[j].image && links(grid, filled, placed[i], placed[j]))
        return [placed[i], placed[j]];
  return null;
}

module.exports = { gridOf, findPair, links };
