// Draws the engine's DrawList with an SDL_Renderer: sprites (SDL_image), plain and rounded
// rectangles, nine-slice, fill amounts, clips, and SDL_ttf text with a fallback font.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Vertex;
typedef struct _TTF_Font TTF_Font;

namespace eng {

// Counters a test reads to see that an unchanged frame reuses its cached work.
struct RenderStats {
  uint64_t frames = 0;
  uint64_t textRasterized = 0;  // text blocks turned into a texture
  uint64_t textCacheHits = 0;
  uint64_t spritesLoaded = 0;
  uint64_t fallbackRuns = 0;   // runs of code points drawn with the fallback font
  uint64_t partialFrames = 0;  // frames drawn and presented only where they changed
};

class SdlRenderer : public Renderer {
 public:
  // Draws with `renderer` (not owned). `target` is the surface a software renderer draws
  // into (offscreen); null for a window, where the frame is read back before presenting.
  SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  void Render(const DrawList& list) override;
  // On a software target (offscreen, or a window without a GPU) the region alone is drawn and
  // presented; a GPU's back buffer does not keep the last frame, so it draws the whole list.
  void RenderRegion(const DrawList& list, const std::vector<PixelRect>& region) override;
  bool SavePng(const std::string& path) override;
  Vec2 SpriteSize(const std::string& sprite) override;
  Vec2 MeasureText(const DrawText& text) override;

  // Presents after each Render (window) or not (offscreen).
  void SetPresent(bool present) { present_ = present; }
  const RenderStats& Stats() const { return stats_; }
  // The font used when a font path is empty, and the one tried for glyphs it lacks.
  static constexpr const char* kDefaultFont = "Fonts/QuillmarSans";
  static constexpr const char* kFallbackFont = "Fonts/QuillmarFallback";
  // Drops every cached texture and font (after the window's renderer was recreated).
  void ClearCaches();

 private:
  struct Texture {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    bool opaque = false;  // every pixel fully opaque: drawn without blending when untinted
  };
  struct Run {
    TTF_Font* font;
    std::string utf8;
    int x = 0, w = 0;
    int h = 0;  // of the rendered run, which can reach below the font's line skip
  };
  struct Line {
    std::vector<Run> runs;
    int w = 0;
  };
  struct Layout {
    std::vector<Line> lines;
    int w = 0, h = 0, lineSkip = 0, ascent = 0;
    bool placeholder = false;  // the font is missing and so is the default one
    bool missingFont = false;  // drawn with the default font in a warning colour
  };
  struct TextEntry {
    Texture texture;
    uint64_t lastFrame = 0;
    bool placeholder = false;  // no font at all: a checker box is drawn
    bool missingFont = false;  // drawn with the default font in magenta
  };

  const Texture* Sprite(const std::string& path);
  // The sprite stretched once to a drawn size, for the software renderer, which would otherwise
  // stretch it again on every draw. nullptr when the path already has many sizes (an animated
  // scale) or the copy cannot be made: then the sprite is stretched as it is drawn.
  const Texture* ScaledSprite(const std::string& path, int w, int h);
  const Texture& Placeholder();
  const Texture* Disc(int radius);  // white disc of the radius in pixels, smooth edge
  TTF_Font* Font(const std::string& path, int px, bool logMissing);
  Layout LayoutText(const DrawText& text);
  std::string TextKey(const DrawText& text) const;
  int TextPx(const DrawText& text) const;
  int WrapPx(const DrawText& text) const;  // -1: no wrapping
  const TextEntry* Text(const DrawText& text);
  void DrawImageCmd(const DrawImage& img);
  void DrawTextCmd(const DrawText& text);
  void DrawPlaceholderRect(const RectF& rect, float rotationDeg, Vec2 pivot, uint8_t alpha);
  void DrawGeometry(SDL_Texture* tex, const std::vector<SDL_Vertex>& verts);
  void ApplyClip();
  void EvictText();
  // Draws the list, only inside `pass` (list pixels) when one is given.
  void RenderList(const DrawList& list, const PixelRect* pass = nullptr);
  // Shows the frame: the whole of it, or only the region (null: whole).
  void Present(const DrawList& list, const std::vector<PixelRect>* region);
  // The parts of an image drawn as stretched copies, whose pixels change when a clip cuts them.
  void ScaledParts(const DrawImage& img, std::vector<PixelRect>& out);
  // The passes of a partial frame, each grown over every such part it touches.
  std::vector<PixelRect> GrowPasses(const DrawList& list, std::vector<PixelRect> passes);

  SDL_Renderer* renderer_;
  SDL_Surface* target_;
  bool present_ = false;
  RenderStats stats_;
  std::unordered_map<std::string, Texture> sprites_;  // null texture: missing, placeholder drawn
  std::unordered_map<std::string, Texture> scaled_;   // "path|WxH": stretched copies (software only)
  std::unordered_map<std::string, int> scaledSizes_;  // how many sizes each path has in scaled_
  // Decoded pictures that were stretched, so a picture that pulses is read from disk once.
  std::unordered_map<std::string, SDL_Surface*> scaleSources_;
  SDL_Surface* ScaleSource(const std::string& path);
  void FreeScaleSources();
  bool software_ = false;
  std::unordered_map<std::string, TTF_Font*> fonts_;  // "path@px"; null: missing
  std::unordered_map<std::string, TextEntry> texts_;
  std::unordered_map<std::string, Vec2> measures_;
  std::unordered_set<std::string> missingLogged_;
  Texture placeholder_;
  std::unordered_map<int, Texture> discs_;
  std::vector<RectF> clips_;
  const PixelRect* pass_ = nullptr;  // the part of the target being drawn; null: all of it
  bool clipEmpty_ = false;
  float scaleX_ = 1, scaleY_ = 1;
  float textScale_ = 1;  // output pixels per list pixel, for text
  DrawList last_;        // kept for a window, whose back buffer is gone after presenting
  bool haveFrame_ = false;
};

}  // namespace eng
