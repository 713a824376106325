// DrawList drawing on SDL: fast paths for plain rectangles and sprites, triangle geometry for
// rotation, nine-slice, fill amounts and rounded corners, and cached SDL_ttf text blocks.
#include "engine/sdl/sdl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/damage.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace eng {
namespace {

constexpr float kPi = 3.14159265358979f;

// A point of a shape before rotation: window position and texture coordinate (0..1).
struct PV {
  float x, y, u, v;
};
using Polygon = std::vector<PV>;  // convex, in order

PV Lerp(const PV& a, const PV& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
}

// Sutherland-Hodgman against one axis-aligned edge: keeps points where sign*(coord - at) >= 0.
Polygon ClipEdge(const Polygon& in, bool xAxis, float at, float sign) {
  Polygon out;
  if (in.empty()) return out;
  auto inside = [&](const PV& p) { return sign * ((xAxis ? p.x : p.y) - at) >= 0; };
  for (size_t i = 0; i < in.size(); ++i) {
    const PV& a = in[i];
    const PV& b = in[(i + 1) % in.size()];
    bool ia = inside(a), ib = inside(b);
    if (ia) out.push_back(a);
    if (ia != ib) {
      float ca = xAxis ? a.x : a.y, cb = xAxis ? b.x : b.y;
      out.push_back(Lerp(a, b, (at - ca) / (cb - ca)));
    }
  }
  return out;
}

Polygon ClipToRect(const Polygon& p, const RectF& r) {
  Polygon out = ClipEdge(p, true, r.x, 1);
  out = ClipEdge(out, true, r.x + r.w, -1);
  out = ClipEdge(out, false, r.y, 1);
  return ClipEdge(out, false, r.y + r.h, -1);
}

Polygon Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
  return {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
}

// UV of a point inside rect, for shapes cut out of one whole picture.
PV AtRect(const RectF& r, float x, float y) {
  return {x, y, (x - r.x) / r.w, (y - r.y) / r.h};
}

Polygon RoundedRect(const RectF& r, float radius) {
  radius = std::min({radius, r.w / 2, r.h / 2});
  int segs = std::clamp(static_cast<int>(radius / 2), 3, 16);
  Polygon p;
  const float cx[4] = {r.x + r.w - radius, r.x + r.w - radius, r.x + radius, r.x + radius};
  const float cy[4] = {r.y + radius, r.y + r.h - radius, r.y + r.h - radius, r.y + radius};
  for (int c = 0; c < 4; ++c) {
    float start = -kPi / 2 + c * kPi / 2;  // top-right corner starts pointing up
    for (int i = 0; i <= segs; ++i) {
      float a = start + (kPi / 2) * i / segs;
      p.push_back(AtRect(r, cx[c] + std::cos(a) * radius, cy[c] + std::sin(a) * radius));
    }
  }
  return p;
}

// The area a horizontal or vertical fill leaves visible.
RectF FillRect(const DrawImage& img) {
  float a = std::clamp(img.fillAmount, 0.0f, 1.0f);
  RectF r = img.rect;
  if (img.fill == FillMethod::Horizontal) {
    if (img.fillOrigin == 1) r.x += r.w * (1 - a);
    r.w *= a;
  } else if (img.fill == FillMethod::Vertical) {
    if (img.fillOrigin != 1) r.y += r.h * (1 - a);  // 0 grows up from the bottom
    r.h *= a;
  }
  return r;
}

// A radial fill as triangles from the centre. Angles run clockwise from straight up; the sweep
// is done in the unit square and stretched to the rect, with the corners as extra points so the
// edges stay straight.
std::vector<Polygon> RadialFill(const DrawImage& img) {
  const RectF& r = img.rect;
  float a = std::clamp(img.fillAmount, 0.0f, 1.0f);
  static const float kOriginDeg[4] = {180, 90, 0, 270};  // bottom, right, top, left
  float start = kOriginDeg[std::clamp(img.fillOrigin, 0, 3)];
  float sweep = a * 360;
  float from = img.fillClockwise ? start : start - sweep;
  float to = from + sweep;
  std::vector<float> angles{from};
  for (float k = std::ceil((from - 45) / 90) * 90 + 45; k < to; k += 90)
    if (k > from) angles.push_back(k);
  angles.push_back(to);
  float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
  auto edge = [&](float deg) {
    float rad = deg * kPi / 180;
    float dx = std::sin(rad), dy = -std::cos(rad);
    float m = std::max(std::fabs(dx), std::fabs(dy));
    return AtRect(r, cx + dx / m * r.w / 2, cy + dy / m * r.h / 2);
  };
  std::vector<Polygon> tris;
  PV c = AtRect(r, cx, cy);
  for (size_t i = 0; i + 1 < angles.size(); ++i) tris.push_back({c, edge(angles[i]), edge(angles[i + 1])});
  return tris;
}

// Decodes UTF-8; malformed bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

void AppendUtf8(std::string& s, uint32_t cp) {
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Ideographs, kana and full-width forms may break a line before or after them.
bool IsWideBreakable(uint32_t cp) {
  return cp >= 0x2E80 && cp < 0xFFF0;
}
// Full-width closing punctuation never starts a line.
bool NoBreakBefore(uint32_t cp) {
  static const uint32_t kSet[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF01, 0xFF1F, 0xFF1A, 0xFF1B, 0xFF09,
                                  0x300D, 0x300F, 0x3011, 0x3009, 0x300B, 0x3015, 0x30FC, 0xFF3D, 0xFF5D};
  return std::find(std::begin(kSet), std::end(kSet), cp) != std::end(kSet);
}

// Whether every pixel of a picture is fully opaque (such pictures are copied without blending).
bool IsOpaque(SDL_Surface* s) {
  if (!s) return false;
  if (!s->format->Amask) return true;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return false;
  bool opaque = true;
  for (int y = 0; y < argb->h && opaque; ++y) {
    const uint32_t* row =
        reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w && opaque; ++x) opaque = (row[x] >> 24) == 0xFF;
  }
  SDL_FreeSurface(argb);
  return opaque;
}

SDL_BlendMode BlendFor(bool opaque, Color tint) {
  return opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

// Whether an image paints every pixel of `area` with one opaque colour, whatever was below:
// a plain unturned fill (or the solid middle of a rounded one). An edge between pixels may
// round either way, so it must lie a pixel beyond the area.
bool PaintsOver(const DrawImage& d, const PixelRect& area) {
  if (!d.sprite.empty() || d.color.a != 255 || std::fabs(d.rotationDeg) >= 1e-4f) return false;
  if (d.fill != FillMethod::None && d.fillAmount < 1.0f) return false;
  const bool rounded = d.cornerRadius > 0.5f;
  const float inset = rounded ? std::min({d.cornerRadius, d.rect.w / 2, d.rect.h / 2}) + 1 : 0;
  auto low = [&](float edge, int at) {
    return !rounded && edge == std::floor(edge) ? edge <= at : edge + inset <= at - 1;
  };
  auto high = [&](float edge, int at) {
    return !rounded && edge == std::floor(edge) ? edge >= at : edge - inset >= at + 1;
  };
  return low(d.rect.x, area.x) && low(d.rect.y, area.y) && high(d.rect.x + d.rect.w, area.x + area.w) &&
         high(d.rect.y + d.rect.h, area.y + area.h);
}

SDL_Color ToSdl(Color c) {
  return {c.r, c.g, c.b, c.a};
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target) : renderer_(renderer), target_(target) {
  if (!TTF_WasInit() && TTF_Init() != 0) Log::Error(std::string("text: TTF_Init failed: ") + TTF_GetError());
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_WEBP);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlRenderer::~SdlRenderer() {
  ClearCaches();
}

void SdlRenderer::ClearCaches() {
  for (auto& [k, t] : sprites_)
    if (t.tex) SDL_DestroyTexture(t.tex);
  sprites_.clear();
  for (auto& [k, t] : scaled_)
    if (t.tex) SDL_DestroyTexture(t.tex);
  scaled_.clear();
  scaledSizes_.clear();
  FreeScaleSources();
  for (auto& [k, t] : texts_)
    if (t.texture.tex) SDL_DestroyTexture(t.texture.tex);
  texts_.clear();
  for (auto& [k, f] : fonts_)
    if (f) TTF_CloseFont(f);
  fonts_.clear();
  measures_.clear();
  if (placeholder_.tex) SDL_DestroyTexture(placeholder_.tex);
  placeholder_ = {};
  for (auto& [k, t] : discs_)
    if (t.tex) SDL_DestroyTexture(t.tex);
  discs_.clear();
}

// ---- resources ---------------------------------------------------------------------------

const SdlRenderer::Texture* SdlRenderer::Sprite(const std::string& path) {
  auto it = sprites_.find(path);
  if (it != sprites_.end()) return it->second.tex ? &it->second : nullptr;
  Texture t;
  std::string file = Resources::FindFile(path, ResourceKind::Sprite);
  SDL_Surface* s = file.empty() ? nullptr : IMG_Load(file.c_str());
  if (s) {
    t.tex = SDL_CreateTextureFromSurface(renderer_, s);
    t.w = s->w;
    t.h = s->h;
    t.opaque = IsOpaque(s);
    SDL_FreeSurface(s);
    if (t.tex) SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
    ++stats_.spritesLoaded;
  }
  if (!t.tex && missingLogged_.insert("sprite:" + path).second)
    Log::Warning("render: sprite missing, drawing a placeholder: " + path +
                 (file.empty() ? "" : std::string(" (") + IMG_GetError() + ")"));
  auto& slot = sprites_[path] = t;
  return slot.tex ? &slot : nullptr;
}

const SdlRenderer::Texture* SdlRenderer::ScaledSprite(const std::string& path, int w, int h) {
  const std::string key = path + "|" + std::to_string(w) + "x" + std::to_string(h);
  auto it = scaled_.find(key);
  if (it != scaled_.end()) return it->second.tex ? &it->second : nullptr;
  // A small picture that pulses keeps a copy of every size it passes through; a big one that
  // grows in (a pop-up) only its first few.
  if (scaledSizes_[path] >= (w * h <= 128 * 128 ? 48 : 6)) return nullptr;
  if (scaled_.size() >= 1024) {  // many boards and sizes over a long run: start over
    for (auto& [k, t] : scaled_)
      if (t.tex) SDL_DestroyTexture(t.tex);
    scaled_.clear();
    scaledSizes_.clear();
  }
  ++scaledSizes_[path];
  Texture t;
  SDL_Surface* src = ScaleSource(path);
  SDL_Surface* dst = src ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
  if (dst && SDL_SoftStretchLinear(src, nullptr, dst, nullptr) == 0) {
    t.tex = SDL_CreateTextureFromSurface(renderer_, dst);
    t.w = w;
    t.h = h;
    const Texture* whole = Sprite(path);
    t.opaque = whole && whole->opaque;
    if (t.tex) SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
  }
  if (dst) SDL_FreeSurface(dst);
  auto& slot = scaled_[key] = t;
  return slot.tex ? &slot : nullptr;
}

void SdlRenderer::FreeScaleSources() {
  for (auto& [k, surface] : scaleSources_)
    if (surface) SDL_FreeSurface(surface);
  scaleSources_.clear();
}

SDL_Surface* SdlRenderer::ScaleSource(const std::string& path) {
  auto it = scaleSources_.find(path);
  if (it != scaleSources_.end()) return it->second;
  if (scaleSources_.size() >= 256) FreeScaleSources();
  std::string file = Resources::FindFile(path, ResourceKind::Sprite);
  SDL_Surface* loaded = file.empty() ? nullptr : IMG_Load(file.c_str());
  SDL_Surface* src = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  if (loaded) SDL_FreeSurface(loaded);
  return scaleSources_[path] = src;
}

const SdlRenderer::Texture* SdlRenderer::Disc(int radius) {
  auto it = discs_.find(radius);
  if (it != discs_.end()) return it->second.tex ? &it->second : nullptr;
  if (discs_.size() >= 128) {  // radii that animate: start over rather than grow without end
    for (auto& [k, t] : discs_)
      if (t.tex) SDL_DestroyTexture(t.tex);
    discs_.clear();
  }
  int d = 2 * radius;
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, d, d, 32, SDL_PIXELFORMAT_ARGB8888);
  Texture t;
  if (surf) {
    for (int y = 0; y < d; ++y)
      for (int x = 0; x < d; ++x) {
        float dx = x + 0.5f - radius, dy = y + 0.5f - radius;
        float cover = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surf->pixels) + y * surf->pitch)[x] =
            (static_cast<uint32_t>(std::lround(cover * 255)) << 24) | 0x00FFFFFFu;
      }
    t.tex = SDL_CreateTextureFromSurface(renderer_, surf);
    t.w = t.h = d;
    SDL_FreeSurface(surf);
    if (t.tex) SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
  }
  auto& slot = discs_[radius] = t;
  return slot.tex ? &slot : nullptr;
}

const SdlRenderer::Texture& SdlRenderer::Placeholder() {
  if (placeholder_.tex) return placeholder_;
  // Magenta and black checks: impossible to mistake for a real picture.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] =
          ((x / 4 + y / 4) % 2) ? 0xFF000000u : 0xFFFF00FFu;
  placeholder_.tex = SDL_CreateTextureFromSurface(renderer_, s);
  placeholder_.w = placeholder_.h = 16;
  SDL_FreeSurface(s);
  if (placeholder_.tex) {
    SDL_SetTextureScaleMode(placeholder_.tex, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(placeholder_.tex, SDL_BLENDMODE_BLEND);
  }
  return placeholder_;
}

TTF_Font* SdlRenderer::Font(const std::string& path, int px, bool logMissing) {
  std::string key = path + "@" + std::to_string(px);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  std::string file = Resources::FindFile(path, ResourceKind::Font);
  TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), px);
  if (!f && logMissing && missingLogged_.insert("font:" + path).second)
    Log::Warning("render: font missing, drawing its texts with " + std::string(kDefaultFont) +
                 " in magenta: " + path);
  fonts_[key] = f;
  return f;
}

Vec2 SdlRenderer::SpriteSize(const std::string& sprite) {
  const Texture* t = Sprite(sprite);
  return t ? Vec2{static_cast<float>(t->w), static_cast<float>(t->h)} : Vec2{0, 0};
}

// ---- text --------------------------------------------------------------------------------

SdlRenderer::Layout SdlRenderer::LayoutText(const DrawText& text) {
  Layout lay;
  int px = TextPx(text);
  TTF_Font* main = Font(text.font.empty() ? kDefaultFont : text.font, px, true);
  if (!main) {
    lay.missingFont = true;
    main = Font(kDefaultFont, px, false);
  }
  if (!main) {
    lay.placeholder = true;
    return lay;
  }
  TTF_Font* fallback = nullptr;
  bool fallbackTried = false;
  auto fontFor = [&](uint32_t cp) {
    if (cp < 0x80 || TTF_GlyphIsProvided32(main, cp)) return main;
    if (!fallbackTried) {
      fallback = Font(kFallbackFont, px, false);
      fallbackTried = true;
    }
    return fallback && TTF_GlyphIsProvided32(fallback, cp) ? fallback : main;
  };
  // Width of code points [a, b), one SDL_ttf measure per run of the same font.
  auto measure = [&](const std::vector<uint32_t>& cps, size_t a, size_t b) {
    int total = 0;
    while (a < b) {
      TTF_Font* f = fontFor(cps[a]);
      std::string s;
      size_t e = a;
      for (; e < b && fontFor(cps[e]) == f; ++e) AppendUtf8(s, cps[e]);
      int w = 0, h = 0;
      TTF_SizeUTF8(f, s.c_str(), &w, &h);
      total += w;
      a = e;
    }
    return total;
  };

  std::vector<uint32_t> cps = DecodeUtf8(text.text);
  int maxW = WrapPx(text);
  if (maxW < 0) maxW = INT32_MAX;
  std::vector<std::vector<uint32_t>> lines(1);
  // Greedy fill by units: words of ordinary text, single wide characters (with the closing
  // punctuation that follows), and spaces, which vanish at a line break.
  size_t i = 0;
  int lineW = 0;
  std::vector<uint32_t> pendingSpaces;
  while (i < cps.size()) {
    uint32_t cp = cps[i];
    if (cp == '\n') {
      lines.emplace_back();
      lineW = 0;
      pendingSpaces.clear();
      ++i;
      continue;
    }
    if (cp == '\r') {  // "\r\n" line ends from files written on Windows
      ++i;
      continue;
    }
    if (cp == ' ' || cp == '\t') {
      pendingSpaces.push_back(' ');
      ++i;
      continue;
    }
    size_t e = i + 1;
    if (IsWideBreakable(cp)) {
      while (e < cps.size() && NoBreakBefore(cps[e])) ++e;
    } else {
      while (e < cps.size() && cps[e] != ' ' && cps[e] != '\t' && cps[e] != '\n' && cps[e] != '\r' &&
             !IsWideBreakable(cps[e]))
        ++e;
      while (e < cps.size() && NoBreakBefore(cps[e])) ++e;
    }
    int spaceW = pendingSpaces.empty() ? 0 : measure(pendingSpaces, 0, pendingSpaces.size());
    int wordW = measure(cps, i, e);
    auto& line = lines.back();
    if (!line.empty() && lineW + spaceW + wordW > maxW) {
      lines.emplace_back();
      lineW = 0;
      spaceW = 0;
    } else if (!line.empty()) {
      line.insert(line.end(), pendingSpaces.begin(), pendingSpaces.end());
      lineW += spaceW;
    }
    pendingSpaces.clear();
    if (wordW > maxW && lineW == 0) {
      // A word wider than the box is cut between characters.
      for (size_t k = i; k < e; ++k) {
        int cw = measure(cps, k, k + 1);
        if (!lines.back().empty() && lineW + cw > maxW) {
          lines.emplace_back();
          lineW = 0;
        }
        lines.back().push_back(cps[k]);
        lineW += cw;
      }
    } else {
      lines.back().insert(lines.back().end(), cps.begin() + i, cps.begin() + e);
      lineW += wordW;
    }
    i = e;
  }

  int ascent = TTF_FontAscent(main), descent = -TTF_FontDescent(main);
  for (auto& lc : lines) {
    Line line;
    size_t a = 0;
    while (a < lc.size()) {
      TTF_Font* f = fontFor(lc[a]);
      Run run{f, "", line.w, 0, 0};
      size_t e = a;
      for (; e < lc.size() && fontFor(lc[e]) == f; ++e) AppendUtf8(run.utf8, lc[e]);
      TTF_SizeUTF8(f, run.utf8.c_str(), &run.w, &run.h);
      line.w += run.w;
      if (f != main) {
        ++stats_.fallbackRuns;
        ascent = std::max(ascent, TTF_FontAscent(f));
        descent = std::max(descent, -TTF_FontDescent(f));
      }
      line.runs.push_back(std::move(run));
      a = e;
    }
    lay.w = std::max(lay.w, line.w);
    lay.lines.push_back(std::move(line));
  }
  lay.ascent = ascent;
  lay.lineSkip = std::max(TTF_FontLineSkip(main), ascent + descent);
  // At small sizes a rendered glyph can reach a row below the line skip; the block keeps room
  // for the last line's, or its descenders would be cut.
  int bottom = lay.lineSkip;
  for (const Run& run : lay.lines.back().runs)
    bottom = std::max(bottom, ascent - TTF_FontAscent(run.font) + run.h);
  lay.h = lay.lineSkip * static_cast<int>(lay.lines.size() - 1) + bottom;
  return lay;
}

// Text is rasterised in output pixels, so a list in logical pixels on a high-DPI target stays sharp.
int SdlRenderer::TextPx(const DrawText& text) const {
  return std::max(1, static_cast<int>(std::lround(text.size * textScale_)));
}

int SdlRenderer::WrapPx(const DrawText& text) const {
  return text.wrap && text.rect.w > 0 ? static_cast<int>(std::floor(text.rect.w * textScale_ + 0.5f)) : -1;
}

std::string SdlRenderer::TextKey(const DrawText& text) const {
  // Colour is left out on purpose: text is drawn white and tinted, so a colour or fade
  // animation reuses the same texture.
  return text.text + '\x1f' + text.font + '\x1f' + std::to_string(TextPx(text)) + '\x1f' +
         std::to_string(WrapPx(text)) + '\x1f' + std::to_string(static_cast<int>(text.halign));
}

Vec2 SdlRenderer::MeasureText(const DrawText& text) {
  std::string key = TextKey(text);
  auto it = measures_.find(key);
  if (it != measures_.end()) return it->second;
  Layout lay = LayoutText(text);
  Vec2 size{lay.w / textScale_, lay.h / textScale_};
  if (measures_.size() > 4096) measures_.clear();
  measures_[key] = size;
  return size;
}

const SdlRenderer::TextEntry* SdlRenderer::Text(const DrawText& text) {
  std::string key = TextKey(text);
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    ++stats_.textCacheHits;
    it->second.lastFrame = stats_.frames;
    return &it->second;
  }
  Layout lay = LayoutText(text);
  TextEntry entry;
  entry.lastFrame = stats_.frames;
  if (lay.placeholder || lay.w <= 0 || lay.h <= 0) {
    // Nothing to draw (empty text), or no font at all: remembered so it is not retried.
    entry.placeholder = lay.placeholder;
    return &(texts_[key] = entry);
  }
  ++stats_.textRasterized;
  SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, lay.w, lay.h, 32, SDL_PIXELFORMAT_ARGB8888);
  // Transparent white, so filtering at glyph edges never pulls in black.
  SDL_FillRect(block, nullptr, 0x00FFFFFFu);
  for (size_t li = 0; li < lay.lines.size(); ++li) {
    const Line& line = lay.lines[li];
    int lineX = text.halign == HAlign::Left     ? 0
                : text.halign == HAlign::Center ? (lay.w - line.w) / 2
                                                : lay.w - line.w;
    for (const Run& run : line.runs) {
      SDL_Surface* g = TTF_RenderUTF8_Blended(run.font, run.utf8.c_str(), SDL_Color{255, 255, 255, 255});
      if (!g) continue;
      SDL_Surface* conv = g->format->format == SDL_PIXELFORMAT_ARGB8888
                              ? g
                              : SDL_ConvertSurfaceFormat(g, SDL_PIXELFORMAT_ARGB8888, 0);
      int ox = lineX + run.x;
      int oy = static_cast<int>(li) * lay.lineSkip + lay.ascent - TTF_FontAscent(run.font);
      // Coverage is merged with max, so neighbouring runs never erase each other's edges.
      for (int y = 0; y < conv->h; ++y) {
        int dy = oy + y;
        if (dy < 0 || dy >= block->h) continue;
        const uint32_t* src =
            reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(conv->pixels) + y * conv->pitch);
        uint32_t* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(block->pixels) + dy * block->pitch);
        for (int x = 0; x < conv->w; ++x) {
          int dx = ox + x;
          if (dx < 0 || dx >= block->w) continue;
          uint32_t a = std::max(src[x] >> 24, dst[dx] >> 24);
          dst[dx] = (a << 24) | 0x00FFFFFFu;
        }
      }
      if (conv != g) SDL_FreeSurface(conv);
      SDL_FreeSurface(g);
    }
  }
  entry.texture.tex = SDL_CreateTextureFromSurface(renderer_, block);
  entry.texture.w = lay.w;
  entry.texture.h = lay.h;
  SDL_FreeSurface(block);
  if (entry.texture.tex) SDL_SetTextureBlendMode(entry.texture.tex, SDL_BLENDMODE_BLEND);
  entry.missingFont = lay.missingFont;
  return &(texts_[key] = entry);
}

void SdlRenderer::EvictText() {
  if (texts_.size() <= 512) return;
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (it->second.lastFrame + 60 < stats_.frames) {
      if (it->second.texture.tex) SDL_DestroyTexture(it->second.texture.tex);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- drawing -----------------------------------------------------------------------------

void SdlRenderer::ApplyClip() {
  clipEmpty_ = false;
  if (clips_.empty() && !pass_) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  PixelRect r = pass_ ? *pass_ : PixelRect{};
  if (!clips_.empty()) {
    const RectF& c = clips_.back();
    int x0 = static_cast<int>(std::lround(c.x)), y0 = static_cast<int>(std::lround(c.y));
    int x1 = static_cast<int>(std::lround(c.x + c.w)), y1 = static_cast<int>(std::lround(c.y + c.h));
    PixelRect clip{x0, y0, x1 - x0, y1 - y0};
    r = pass_ ? clip.Intersect(*pass_) : clip;
  }
  if (r.Empty()) {
    clipEmpty_ = true;  // SDL treats an empty clip as "no clip", so such draws are skipped here
    return;
  }
  SDL_Rect sr{r.x, r.y, r.w, r.h};
  SDL_RenderSetClipRect(renderer_, &sr);
}

void SdlRenderer::DrawGeometry(SDL_Texture* tex, const std::vector<SDL_Vertex>& verts) {
  if (verts.empty()) return;
  if (tex) {
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
  }
  SDL_RenderGeometry(renderer_, tex, verts.data(), static_cast<int>(verts.size()), nullptr, 0);
}

void SdlRenderer::DrawPlaceholderRect(const RectF& rect, float rotationDeg, Vec2 pivot, uint8_t alpha) {
  const Texture& ph = Placeholder();
  if (!ph.tex) return;
  SDL_SetTextureColorMod(ph.tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(ph.tex, alpha);
  SDL_FRect dst{rect.x, rect.y, rect.w, rect.h};
  SDL_FPoint center{pivot.x * rect.w, pivot.y * rect.h};
  SDL_RenderCopyExF(renderer_, ph.tex, nullptr, &dst, rotationDeg, &center, SDL_FLIP_NONE);
}

void SdlRenderer::DrawImageCmd(const DrawImage& img) {
  if (img.rect.w <= 0 || img.rect.h <= 0 || img.color.a == 0) return;
  bool filled = img.fill != FillMethod::None && img.fillAmount < 1.0f;
  if (filled && img.fillAmount <= 0) return;
  const Texture* tex = nullptr;
  if (!img.sprite.empty()) {
    tex = Sprite(img.sprite);
    if (!tex) {
      DrawPlaceholderRect(filled ? FillRect(img) : img.rect, img.rotationDeg, img.pivot, img.color.a);
      return;
    }
  }
  bool sliced = tex && (img.slice[0] > 0 || img.slice[1] > 0 || img.slice[2] > 0 || img.slice[3] > 0);
  bool rounded = !tex && img.cornerRadius > 0.5f;
  bool rotated = std::fabs(img.rotationDeg) > 1e-4f;

  // Fast paths: one SDL call, pixel-exact.
  if (!filled && !sliced && !rounded) {
    SDL_FRect dst{img.rect.x, img.rect.y, img.rect.w, img.rect.h};
    if (tex) {
      SDL_SetTextureColorMod(tex->tex, img.color.r, img.color.g, img.color.b);
      SDL_SetTextureAlphaMod(tex->tex, img.color.a);
      if (!rotated) {
        int dw = static_cast<int>(std::lround(dst.w)), dh = static_cast<int>(std::lround(dst.h));
        if (software_ && (dw != tex->w || dh != tex->h) && dw > 0 && dh > 0 && dw <= 2048 && dh <= 2048)
          if (const Texture* sc = ScaledSprite(img.sprite, dw, dh)) {
            SDL_SetTextureColorMod(sc->tex, img.color.r, img.color.g, img.color.b);
            SDL_SetTextureAlphaMod(sc->tex, img.color.a);
            SDL_SetTextureBlendMode(sc->tex, BlendFor(sc->opaque, img.color));
            SDL_FRect at{dst.x, dst.y, static_cast<float>(dw), static_cast<float>(dh)};
            SDL_RenderCopyF(renderer_, sc->tex, nullptr, &at);
            return;
          }
        SDL_SetTextureBlendMode(tex->tex, BlendFor(tex->opaque, img.color));
        SDL_RenderCopyF(renderer_, tex->tex, nullptr, &dst);
      } else {
        // A turned copy leaves corners around the picture: always blended.
        SDL_SetTextureBlendMode(tex->tex, SDL_BLENDMODE_BLEND);
        SDL_FPoint center{img.pivot.x * img.rect.w, img.pivot.y * img.rect.h};
        SDL_RenderCopyExF(renderer_, tex->tex, nullptr, &dst, img.rotationDeg, &center, SDL_FLIP_NONE);
      }
      return;
    }
    if (!rotated) {
      // Opaque fills skip blending: the software renderer then fills memory directly.
      SDL_SetRenderDrawBlendMode(renderer_, img.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer_, img.color.r, img.color.g, img.color.b, img.color.a);
      SDL_RenderFillRectF(renderer_, &dst);
      return;
    }
  }

  // General path: convex pieces in unrotated window space, then rotated and drawn as triangles.
  const RectF& r = img.rect;
  float L = img.slice[0], T = img.slice[1], R = img.slice[2], B = img.slice[3];
  float s = img.sliceScale > 0 ? img.sliceScale : 1.0f;
  if (rounded && !(filled && img.fill == FillMethod::Radial360)) {
    // A rounded rectangle is a nine-slice of a smooth disc made at the corner's pixel size:
    // the corners come out antialiased on every renderer.
    float radius = std::min({img.cornerRadius, r.w / 2, r.h / 2});
    int rpx = std::max(1, static_cast<int>(std::lround(radius * textScale_)));
    tex = Disc(rpx);
    if (tex) {
      sliced = true;
      L = T = R = B = static_cast<float>(rpx);
      s = radius / rpx;
    }
  }
  std::vector<Polygon> pieces;
  if (filled && img.fill == FillMethod::Radial360) {
    pieces = RadialFill(img);
  } else {
    if (sliced) {
      float l = L * s, t = T * s, rr = R * s, b = B * s;
      if (l + rr > r.w) {
        float k = r.w / (l + rr);
        l *= k;
        rr *= k;
      }
      if (t + b > r.h) {
        float k = r.h / (t + b);
        t *= k;
        b *= k;
      }
      float xs[4] = {r.x, r.x + l, r.x + r.w - rr, r.x + r.w};
      float ys[4] = {r.y, r.y + t, r.y + r.h - b, r.y + r.h};
      // Unrotated pieces meet on whole pixels: edges shared at fractions are rasterised twice
      // or not at all, which shows as lines through translucent and rounded panels.
      if (!rotated)
        for (int k = 0; k < 4; ++k) {
          xs[k] = std::round(xs[k]);
          ys[k] = std::round(ys[k]);
        }
      const float us[4] = {0, L / tex->w, 1 - R / tex->w, 1};
      const float vs[4] = {0, T / tex->h, 1 - B / tex->h, 1};
      // The middle of a rounded plain panel is one solid colour: a fill instead of textured
      // triangles, which the software renderer draws pixel by pixel (most of a board's frame).
      bool solidMiddle = rounded && !rotated && !filled;
      if (solidMiddle && xs[2] > xs[1] && ys[2] > ys[1]) {
        SDL_SetRenderDrawBlendMode(renderer_, img.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, img.color.r, img.color.g, img.color.b, img.color.a);
        SDL_FRect middle{xs[1], ys[1], xs[2] - xs[1], ys[2] - ys[1]};
        SDL_RenderFillRectF(renderer_, &middle);
      }
      for (int yi = 0; yi < 3; ++yi)
        for (int xi = 0; xi < 3; ++xi)
          if (xs[xi + 1] > xs[xi] && ys[yi + 1] > ys[yi] && !(solidMiddle && xi == 1 && yi == 1))
            pieces.push_back(
                Quad(xs[xi], ys[yi], xs[xi + 1], ys[yi + 1], us[xi], vs[yi], us[xi + 1], vs[yi + 1]));
    } else if (rounded) {
      pieces.push_back(RoundedRect(r, img.cornerRadius));
    } else {
      pieces.push_back(Quad(r.x, r.y, r.x + r.w, r.y + r.h, 0, 0, 1, 1));
    }
    if (filled) {
      RectF fr = FillRect(img);
      for (auto& p : pieces) p = ClipToRect(p, fr);
    }
  }
  float px = r.x + img.pivot.x * r.w, py = r.y + img.pivot.y * r.h;
  float rad = img.rotationDeg * kPi / 180;
  float cs = std::cos(rad), sn = std::sin(rad);
  SDL_Color col = ToSdl(img.color);
  bool blend = tex ? BlendFor(tex->opaque, img.color) == SDL_BLENDMODE_BLEND : img.color.a < 255;
  if (tex) SDL_SetTextureBlendMode(tex->tex, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  std::vector<SDL_Vertex> verts;
  auto vertex = [&](const PV& p) {
    float dx = p.x - px, dy = p.y - py;
    SDL_Vertex v;
    v.position = {px + dx * cs - dy * sn, py + dx * sn + dy * cs};
    v.color = col;
    v.tex_coord = {p.u, p.v};
    return v;
  };
  for (const auto& p : pieces)
    for (size_t k = 1; k + 1 < p.size(); ++k) {
      verts.push_back(vertex(p[0]));
      verts.push_back(vertex(p[k]));
      verts.push_back(vertex(p[k + 1]));
    }
  SDL_SetRenderDrawBlendMode(renderer_, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  DrawGeometry(tex ? tex->tex : nullptr, verts);
}

void SdlRenderer::DrawTextCmd(const DrawText& text) {
  if (text.text.empty() || text.color.a == 0) return;
  const TextEntry* e = Text(text);
  if (!e) return;
  if (e->placeholder) {
    DrawPlaceholderRect(text.rect, text.rotationDeg, text.pivot, text.color.a);
    return;
  }
  if (!e->texture.tex) return;
  float w = e->texture.w / textScale_, h = e->texture.h / textScale_;
  const RectF& box = text.rect;
  float x = text.halign == HAlign::Left     ? box.x
            : text.halign == HAlign::Center ? box.x + (box.w - w) / 2
                                            : box.x + box.w - w;
  float y = text.valign == VAlign::Top      ? box.y
            : text.valign == VAlign::Middle ? box.y + (box.h - h) / 2
                                            : box.y + box.h - h;
  Color c = e->missingFont ? Color{255, 0, 255, text.color.a} : text.color;
  SDL_SetTextureColorMod(e->texture.tex, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(e->texture.tex, c.a);
  bool rotated = std::fabs(text.rotationDeg) > 1e-4f;
  if (!rotated) {
    // Whole output pixels keep glyphs sharp.
    SDL_FRect dst{std::floor(x * textScale_ + 0.5f) / textScale_,
                  std::floor(y * textScale_ + 0.5f) / textScale_, w, h};
    SDL_RenderCopyF(renderer_, e->texture.tex, nullptr, &dst);
    return;
  }
  SDL_FRect dst{x, y, w, h};
  // Rotate about the box's pivot, expressed relative to the text block.
  SDL_FPoint center{box.x + text.pivot.x * box.w - x, box.y + text.pivot.y * box.h - y};
  SDL_RenderCopyExF(renderer_, e->texture.tex, nullptr, &dst, text.rotationDeg, &center, SDL_FLIP_NONE);
}

void SdlRenderer::RenderList(const DrawList& list, const PixelRect* pass) {
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  scaleX_ = list.width > 0 ? static_cast<float>(ow) / list.width : 1.0f;
  scaleY_ = list.height > 0 ? static_cast<float>(oh) / list.height : 1.0f;
  SDL_RenderSetScale(renderer_, scaleX_, scaleY_);
  textScale_ = std::max(0.01f, std::min(scaleX_, scaleY_));
  clips_.clear();
  pass_ = pass;
  ApplyClip();
  // Whatever comes before the last opaque plain fill over the whole area (the target or the
  // pass), the clear included, is painted over: drawing starts there.
  const PixelRect area = pass ? *pass
                              : PixelRect{0, 0, static_cast<int>(std::ceil(ow / scaleX_)),
                                          static_cast<int>(std::ceil(oh / scaleY_))};
  size_t start = 0;
  bool covered = false;
  int depth = 0;
  for (size_t i = 0; i < list.commands.size(); ++i) {
    const DrawCommand& cmd = list.commands[i];
    if (std::holds_alternative<PushClip>(cmd)) {
      ++depth;
    } else if (std::holds_alternative<PopClip>(cmd)) {
      depth = std::max(0, depth - 1);
    } else if (const auto* img = std::get_if<DrawImage>(&cmd); img && depth == 0 && PaintsOver(*img, area)) {
      start = i;
      covered = true;
    }
  }
  if (!covered) {
    SDL_SetRenderDrawColor(renderer_, list.clear.r, list.clear.g, list.clear.b, list.clear.a);
    if (pass) {
      // Clearing ignores the clip: the pass is filled with the clear colour instead.
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_Rect r{pass->x, pass->y, pass->w, pass->h};
      SDL_RenderFillRect(renderer_, &r);
    } else {
      SDL_RenderClear(renderer_);
    }
  }
  for (size_t i = start; i < list.commands.size(); ++i) {
    const DrawCommand& cmd = list.commands[i];
    if (const auto* img = std::get_if<DrawImage>(&cmd)) {
      if (!clipEmpty_ && (!pass || ImageBounds(*img).Intersects(*pass))) DrawImageCmd(*img);
    } else if (const auto* txt = std::get_if<DrawText>(&cmd)) {
      if (!clipEmpty_) DrawTextCmd(*txt);
    } else if (const auto* push = std::get_if<PushClip>(&cmd)) {
      clips_.push_back(clips_.empty() ? push->rect : push->rect.CutTo(clips_.back()));
      ApplyClip();
    } else if (std::holds_alternative<PopClip>(cmd)) {
      if (!clips_.empty()) clips_.pop_back();  // an unmatched pop is ignored
      ApplyClip();
    }
  }
  clips_.clear();
  pass_ = nullptr;
  ApplyClip();
}

void SdlRenderer::Render(const DrawList& list) {
  ++stats_.frames;
  RenderList(list);
  Present(list, nullptr);
}

void SdlRenderer::ScaledParts(const DrawImage& img, std::vector<PixelRect>& out) {
  if (img.rect.w <= 0 || img.rect.h <= 0 || img.color.a == 0) return;
  bool filled = img.fill != FillMethod::None && img.fillAmount < 1.0f;
  const Texture* tex = img.sprite.empty() ? nullptr : Sprite(img.sprite);
  bool sliced = tex && (img.slice[0] > 0 || img.slice[1] > 0 || img.slice[2] > 0 || img.slice[3] > 0);
  bool rounded = img.sprite.empty() && img.cornerRadius > 0.5f;
  bool rotated = std::fabs(img.rotationDeg) > 1e-4f;
  const PixelRect whole = ImageBounds(img);
  if (!filled && !sliced && !rounded) {
    if (img.sprite.empty() && !rotated) return;  // a plain fill
    if (tex && !rotated) {
      int dw = static_cast<int>(std::lround(img.rect.w)), dh = static_cast<int>(std::lround(img.rect.h));
      if (dw == tex->w && dh == tex->h) return;
      if (dw > 0 && dh > 0 && dw <= 2048 && dh <= 2048 && ScaledSprite(img.sprite, dw, dh)) return;
    }
    out.push_back(whole);
    return;
  }
  if (filled || rotated || (sliced && !rounded)) {
    out.push_back(whole);
    return;
  }
  // A rounded plain panel: its middle is a plain fill; only the band of corners and edges around
  // it is made of stretched pieces.
  float radius = std::min({img.cornerRadius, img.rect.w / 2, img.rect.h / 2});
  int band = static_cast<int>(std::ceil(radius)) + 2;
  out.push_back({whole.x, whole.y, whole.w, band + 2});
  out.push_back({whole.x, whole.y + whole.h - band - 2, whole.w, band + 2});
  out.push_back({whole.x, whole.y, band + 2, whole.h});
  out.push_back({whole.x + whole.w - band - 2, whole.y, band + 2, whole.h});
}

std::vector<PixelRect> SdlRenderer::GrowPasses(const DrawList& list, std::vector<PixelRect> passes) {
  // What may be drawn stretched, with the clip it is drawn through; looked at closely (which
  // costs a sprite look-up) only once a pass reaches it.
  struct Candidate {
    const DrawImage* img = nullptr;  // null: turned text, `bounds` is all of it
    PixelRect bounds, clip;
    bool clipped = false, seen = false;
  };
  std::vector<Candidate> candidates;
  std::vector<PixelRect> clips;
  for (const DrawCommand& cmd : list.commands) {
    Candidate c;
    if (const auto* img = std::get_if<DrawImage>(&cmd)) {
      c.img = img;
      c.bounds = ImageBounds(*img);
    } else if (const auto* txt = std::get_if<DrawText>(&cmd)) {
      if (std::fabs(txt->rotationDeg) <= 1e-4f) continue;
      c.bounds = TextBounds(*txt, [this](const DrawText& t) { return MeasureText(t); });
    } else if (const auto* push = std::get_if<PushClip>(&cmd)) {
      PixelRect r = PixelRect::Around(push->rect, 1);
      clips.push_back(clips.empty() ? r : r.Intersect(clips.back()));
      continue;
    } else {
      if (!clips.empty()) clips.pop_back();
      continue;
    }
    if (!clips.empty()) {
      c.clip = clips.back();
      c.clipped = true;
      c.bounds = c.bounds.Intersect(c.clip);
    }
    if (!c.bounds.Empty()) candidates.push_back(c);
  }
  std::vector<PixelRect> parts;
  for (bool grew = true; grew;) {
    grew = false;
    for (Candidate& c : candidates) {
      if (c.seen) continue;
      bool reached = false;
      for (const PixelRect& pass : passes) reached = reached || c.bounds.Intersects(pass);
      if (!reached) continue;
      c.seen = true;
      size_t from = parts.size();
      if (c.img)
        ScaledParts(*c.img, parts);
      else
        parts.push_back(c.bounds);
      if (c.clipped)
        for (size_t k = from; k < parts.size(); ++k) parts[k] = parts[k].Intersect(c.clip);
    }
    for (PixelRect& pass : passes)
      for (const PixelRect& p : parts)
        if (p.Intersects(pass) && !pass.Contains(p)) {
          pass = pass.Union(p);
          grew = true;
        }
  }
  return passes;
}

void SdlRenderer::RenderRegion(const DrawList& list, const std::vector<PixelRect>& region) {
  if (!software_ || !haveFrame_) return Render(list);
  // A stretched copy cut by the edge of a pass samples its picture at other points than the
  // whole copy would: every pass takes in the whole of each such copy it touches.
  const PixelRect window{0, 0, list.width, list.height};
  std::vector<PixelRect> passes = GrowPasses(list, region);
  long long area = 0;
  for (PixelRect& p : passes) area += (p = p.Intersect(window)).Area();
  if (area > window.Area() * 7 / 10) return Render(list);
  ++stats_.frames;
  ++stats_.partialFrames;
  for (const PixelRect& pass : passes) RenderList(list, &pass);
  Present(list, &passes);
}

void SdlRenderer::Present(const DrawList& list, const std::vector<PixelRect>* region) {
  haveFrame_ = true;
  if (!target_) last_ = list;
  if (present_) {
    SDL_Window* window = region ? SDL_RenderGetWindow(renderer_) : nullptr;
    if (window) {
      // The software renderer draws straight into the window's surface, which still holds the
      // rest of the last frame: only the region goes to the screen.
      SDL_RenderFlush(renderer_);
      std::vector<SDL_Rect> rects;
      for (const PixelRect& r : *region) {
        int x0 = static_cast<int>(std::floor(r.x * scaleX_)),
            y0 = static_cast<int>(std::floor(r.y * scaleY_));
        int x1 = static_cast<int>(std::ceil((r.x + r.w) * scaleX_));
        int y1 = static_cast<int>(std::ceil((r.y + r.h) * scaleY_));
        rects.push_back({x0, y0, x1 - x0, y1 - y0});
      }
      SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
    } else {
      SDL_RenderPresent(renderer_);
    }
  }
  EvictText();
}

bool SdlRenderer::SavePng(const std::string& path) {
  if (!haveFrame_) {
    Log::Error("screenshot: nothing rendered yet: " + path);
    return false;
  }
  int rc;
  if (target_) {
    rc = IMG_SavePNG(target_, path.c_str());
  } else {
    // A window's back buffer is undefined after presenting: draw the frame again and read it.
    RenderList(last_);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_RenderSetScale(renderer_, 1, 1);
    rc = s ? SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) : -1;
    if (rc == 0) rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
  }
  if (rc != 0) {
    Log::Error("screenshot: cannot write " + path + ": " + SDL_GetError());
    return false;
  }
  Log::Info("screenshot: wrote " + path);
  return true;
}

}  // namespace eng
