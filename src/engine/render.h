// What the engine hands a drawing back end each frame: a flat list of draw commands in
// final order (canvas sorting order, then hierarchy), in window pixels. Back ends know
// nothing of nodes; the engine knows nothing of SDL.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace eng {

struct Color {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  static Color FromFloat(float r, float g, float b, float a = 1.0f);
  // "#RRGGBB" or "#RRGGBBAA"; false and white on malformed text.
  static bool Parse(const std::string& text, Color& out);
  bool operator==(const Color&) const = default;
};

struct Vec2 {
  float x = 0, y = 0;
  bool operator==(const Vec2&) const = default;
};

struct RectF {
  float x = 0, y = 0, w = 0, h = 0;  // top-left origin, y down
  bool Contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
  // This cut to `outer`; zero width or height where they do not meet (a clip inside a clip).
  RectF CutTo(const RectF& outer) const;
  bool operator==(const RectF&) const = default;
};

// Whole window pixels: the region a partial frame draws and presents.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  long long Area() const { return Empty() ? 0 : static_cast<long long>(w) * h; }
  bool Intersects(const PixelRect& o) const {
    return !Empty() && !o.Empty() && x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
  bool Contains(const PixelRect& o) const {
    return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h;
  }
  // The whole pixels r touches, and `pad` more on every side.
  static PixelRect Around(const RectF& r, int pad);
  PixelRect Union(const PixelRect& o) const;
  PixelRect Intersect(const PixelRect& o) const;
  bool operator==(const PixelRect&) const = default;
};

enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial360 };
enum class HAlign : uint8_t { Left, Center, Right };
enum class VAlign : uint8_t { Top, Middle, Bottom };

struct DrawImage {
  std::string sprite;             // resource path of the picture; empty draws a plain colour
  RectF rect;                     // unrotated destination
  float rotationDeg = 0;          // clockwise, about pivot
  Vec2 pivot{0.5f, 0.5f};         // 0..1 within rect
  Color color;                    // tint; alpha already includes every opacity group above
  float slice[4] = {0, 0, 0, 0};  // nine-slice borders in sprite pixels: left, top, right, bottom
  float sliceScale = 1.0f;        // sprite pixels to window pixels for the borders
  float cornerRadius = 0;         // window pixels; plain colours only
  FillMethod fill = FillMethod::None;
  float fillAmount = 1.0f;  // 0..1
  int fillOrigin =
      0;  // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom, 1 right, 2 top, 3 left
  bool fillClockwise = true;
  bool operator==(const DrawImage&) const = default;
};

struct DrawText {
  std::string text;  // UTF-8
  std::string font;  // resource path of the font ("Fonts/Main")
  float size = 32;   // pixel height in window pixels
  Color color;
  RectF rect;  // the label's box
  HAlign halign = HAlign::Center;
  VAlign valign = VAlign::Middle;
  bool wrap = true;  // wrap at the box width
  float rotationDeg = 0;
  Vec2 pivot{0.5f, 0.5f};
  bool operator==(const DrawText&) const = default;
};

// Clipping (masks, scroll views): everything between push and pop is cut to the rect,
// intersected with any outer clip.
struct PushClip {
  RectF rect;
  bool operator==(const PushClip&) const = default;
};
struct PopClip {
  bool operator==(const PopClip&) const = default;
};

using DrawCommand = std::variant<DrawImage, DrawText, PushClip, PopClip>;

struct DrawList {
  int width = 0, height = 0;  // window pixels
  Color clear{0, 0, 0, 255};
  std::vector<DrawCommand> commands;
  // The same picture: the engine presents a frame only when this differs from the last one.
  bool operator==(const DrawList&) const = default;
};

// A drawing back end: SDL (window or offscreen surface) or the null one.
class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Render(const DrawList& list) = 0;
  // Draws the list only inside `region` (whole list pixels), over the frame drawn last. For a
  // target that keeps its pixels from frame to frame; one that does not draws the whole list.
  virtual void RenderRegion(const DrawList& list, const std::vector<PixelRect>& region) {
    (void)region;
    Render(list);
  }
  // Writes the last rendered frame as PNG; false (with a log line) when it cannot.
  virtual bool SavePng(const std::string& path) = 0;
  // Size in pixels of a picture by resource path; {0,0} when it is missing.
  virtual Vec2 SpriteSize(const std::string& sprite) = 0;
  // Size of a text block laid out as DrawText would lay it out.
  virtual Vec2 MeasureText(const DrawText& text) = 0;
};

}  // namespace eng
