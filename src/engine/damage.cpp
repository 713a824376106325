// Damage between two draw lists: matching commands in order, bounds of the rest, merging.
#include "engine/damage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <tuple>

namespace eng {
namespace {

// Filtering, rounding to whole pixels and the renderers' own rounding of clips all stay within
// this many pixels of a command's rectangle.
constexpr int kPad = 2;
// Two rectangles are drawn as one when that paints at most this many pixels more.
constexpr long long kMergeSlack = 64 * 64;
// Damage over more of the window than this is drawn as a whole frame.
constexpr double kFullShare = 0.7;
// Beyond this many damaged commands the region is their bounding box.
constexpr size_t kManyRects = 64;
// Order-keeping matching of the commands that differ, up to this many pairs compared.
constexpr size_t kMatchCells = 250000;

PixelRect Outward(float x0, float y0, float x1, float y1, int pad) {
  return PixelRect::Around({x0, y0, x1 - x0, y1 - y0}, pad);
}

// The box of r turned by deg about the window point (px, py).
PixelRect Turned(const RectF& r, float deg, float px, float py) {
  if (std::fabs(deg) < 1e-4f) return Outward(r.x, r.y, r.x + r.w, r.y + r.h, kPad);
  float rad = deg * 3.14159265358979f / 180, cs = std::cos(rad), sn = std::sin(rad);
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (float cx : {r.x, r.x + r.w})
    for (float cy : {r.y, r.y + r.h}) {
      float dx = cx - px, dy = cy - py;
      float x = px + dx * cs - dy * sn, y = py + dx * sn + dy * cs;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  return Outward(x0, y0, x1, y1, kPad);
}

// A drawing command with the clip it is drawn through.
struct Item {
  const DrawCommand* cmd = nullptr;
  std::optional<RectF> clip;
  size_t hash = 0;
};

size_t Mix(size_t h, size_t v) {
  return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}
size_t HashFloat(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}
size_t HashRect(size_t h, const RectF& r) {
  for (float f : {r.x, r.y, r.w, r.h}) h = Mix(h, HashFloat(f));
  return h;
}
size_t HashColor(size_t h, Color c) {
  return Mix(h, (size_t{c.r} << 24) | (size_t{c.g} << 16) | (size_t{c.b} << 8) | c.a);
}

// The fields that change when something moves or fades; equality still compares everything.
size_t HashItem(const Item& it) {
  size_t h = it.cmd->index();
  if (const auto* img = std::get_if<DrawImage>(it.cmd)) {
    h = Mix(h, std::hash<std::string>{}(img->sprite));
    h = HashColor(HashRect(h, img->rect), img->color);
    h = Mix(Mix(h, HashFloat(img->rotationDeg)), HashFloat(img->fillAmount));
  } else if (const auto* txt = std::get_if<DrawText>(it.cmd)) {
    h = Mix(h, std::hash<std::string>{}(txt->text));
    h = HashColor(HashRect(h, txt->rect), txt->color);
  }
  return it.clip ? HashRect(Mix(h, 1), *it.clip) : h;
}

bool Same(const Item& a, const Item& b) {
  return a.hash == b.hash && a.clip == b.clip && *a.cmd == *b.cmd;
}

std::vector<Item> Flatten(const DrawList& list) {
  std::vector<Item> items;
  items.reserve(list.commands.size());
  std::vector<RectF> clips;
  for (const DrawCommand& cmd : list.commands) {
    if (const auto* push = std::get_if<PushClip>(&cmd)) {
      clips.push_back(clips.empty() ? push->rect : push->rect.CutTo(clips.back()));
    } else if (std::holds_alternative<PopClip>(cmd)) {
      if (!clips.empty()) clips.pop_back();
    } else {
      Item it;
      it.cmd = &cmd;
      if (!clips.empty()) it.clip = clips.back();
      it.hash = HashItem(it);
      items.push_back(it);
    }
  }
  return items;
}

PixelRect Bounds(const Item& it, const TextMeasure& measure) {
  PixelRect b;
  if (const auto* img = std::get_if<DrawImage>(it.cmd))
    b = ImageBounds(*img);
  else if (const auto* txt = std::get_if<DrawText>(it.cmd))
    b = TextBounds(*txt, measure);
  if (it.clip) {
    b = b.Intersect(PixelRect::Around(*it.clip, 1));
  }
  return b;
}

// Indices of a and b outside a longest common subsequence (commands kept, in the same order).
void Unmatched(const std::vector<const Item*>& a, const std::vector<const Item*>& b,
               std::vector<const Item*>& out) {
  const size_t n = a.size(), m = b.size();
  std::vector<uint16_t> len((n + 1) * (m + 1), 0);
  auto at = [&](size_t i, size_t j) -> uint16_t& { return len[i * (m + 1) + j]; };
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      at(i, j) = Same(*a[i], *b[j]) ? static_cast<uint16_t>(at(i + 1, j + 1) + 1)
                                    : std::max(at(i + 1, j), at(i, j + 1));
  size_t i = 0, j = 0;
  while (i < n && j < m) {
    if (Same(*a[i], *b[j])) {
      ++i, ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      out.push_back(a[i++]);
    } else {
      out.push_back(b[j++]);
    }
  }
  while (i < n) out.push_back(a[i++]);
  while (j < m) out.push_back(b[j++]);
}

void Merge(std::vector<PixelRect>& rects) {
  // A command that changed colour in place damages the same rectangle twice.
  auto order = [](const PixelRect& a, const PixelRect& b) {
    return std::tie(a.x, a.y, a.w, a.h) < std::tie(b.x, b.y, b.w, b.h);
  };
  std::sort(rects.begin(), rects.end(), order);
  rects.erase(std::unique(rects.begin(), rects.end()), rects.end());
  if (rects.size() > kManyRects) {
    PixelRect all = rects.front();
    for (const PixelRect& r : rects) all = all.Union(r);
    rects = {all};
    return;
  }
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i)
      for (size_t j = i + 1; j < rects.size() && !merged; ++j) {
        PixelRect u = rects[i].Union(rects[j]);
        if (rects[i].Intersects(rects[j]) || u.Area() <= rects[i].Area() + rects[j].Area() + kMergeSlack) {
          rects[i] = u;
          rects.erase(rects.begin() + static_cast<long>(j));
          merged = true;
        }
      }
  }
  while (rects.size() > kMaxDamageRects) {
    size_t bi = 0, bj = 1;
    long long best = -1;
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        long long waste = rects[i].Union(rects[j]).Area() - rects[i].Area() - rects[j].Area();
        if (best < 0 || waste < best) best = waste, bi = i, bj = j;
      }
    rects[bi] = rects[bi].Union(rects[bj]);
    rects.erase(rects.begin() + static_cast<long>(bj));
  }
}

}  // namespace

PixelRect ImageBounds(const DrawImage& img) {
  if (img.rect.w <= 0 || img.rect.h <= 0 || img.color.a == 0) return {};
  if (img.fill != FillMethod::None && img.fillAmount <= 0) return {};
  const RectF& r = img.rect;
  return Turned(r, img.rotationDeg, r.x + img.pivot.x * r.w, r.y + img.pivot.y * r.h);
}

PixelRect TextBounds(const DrawText& text, const TextMeasure& measure) {
  if (text.text.empty() || text.color.a == 0) return {};
  const RectF& box = text.rect;
  Vec2 size = measure ? measure(text) : Vec2{box.w, box.h};
  float x = text.halign == HAlign::Left     ? box.x
            : text.halign == HAlign::Center ? box.x + (box.w - size.x) / 2
                                            : box.x + box.w - size.x;
  float y = text.valign == VAlign::Top      ? box.y
            : text.valign == VAlign::Middle ? box.y + (box.h - size.y) / 2
                                            : box.y + box.h - size.y;
  // The box too: a missing font draws a placeholder over it.
  float x0 = std::min(box.x, x), y0 = std::min(box.y, y);
  float x1 = std::max(box.x + box.w, x + size.x), y1 = std::max(box.y + box.h, y + size.y);
  return Turned({x0, y0, x1 - x0, y1 - y0}, text.rotationDeg, box.x + text.pivot.x * box.w,
                box.y + text.pivot.y * box.h);
}

Damage FindDamage(const DrawList& before, const DrawList& after, const TextMeasure& measure) {
  Damage d;
  if (before.width != after.width || before.height != after.height || !(before.clear == after.clear)) {
    d.full = true;
    return d;
  }
  std::vector<Item> a = Flatten(before), b = Flatten(after);
  size_t head = 0;
  while (head < a.size() && head < b.size() && Same(a[head], b[head])) ++head;
  size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         Same(a[a.size() - 1 - tail], b[b.size() - 1 - tail]))
    ++tail;
  std::vector<const Item*> restA, restB, changed;
  for (size_t i = head; i < a.size() - tail; ++i) restA.push_back(&a[i]);
  for (size_t i = head; i < b.size() - tail; ++i) restB.push_back(&b[i]);
  if (restA.size() * restB.size() <= kMatchCells) {
    Unmatched(restA, restB, changed);
  } else if (restA.size() == restB.size()) {
    for (size_t i = 0; i < restA.size(); ++i)
      if (!Same(*restA[i], *restB[i])) changed.push_back(restA[i]), changed.push_back(restB[i]);
  } else {
    changed = restA;
    changed.insert(changed.end(), restB.begin(), restB.end());
  }
  const PixelRect window{0, 0, after.width, after.height};
  for (const Item* it : changed) {
    PixelRect r = Bounds(*it, measure).Intersect(window);
    if (!r.Empty()) d.rects.push_back(r);
  }
  Merge(d.rects);
  long long area = 0;
  for (const PixelRect& r : d.rects) area += r.Area();
  if (area > kFullShare * static_cast<double>(window.Area())) {
    d.full = true;
    d.rects.clear();
  }
  return d;
}

}  // namespace eng
