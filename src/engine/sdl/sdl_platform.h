// The SDL platforms: a resizable high-DPI window with a GPU (or software) renderer, and an
// offscreen one that draws into a memory surface with SDL's software renderer (no display).
#pragma once

#include <memory>
#include <string>

#include "engine/platform.h"
#include "engine/sdl/sdl_audio.h"
#include "engine/sdl/sdl_renderer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
union SDL_Event;

namespace eng {

struct WindowOptions {
  std::string title = "Quillmar";
  int width = 540, height = 960;  // logical pixels, portrait
  bool vsync = true;
  bool softwareRenderer = false;  // skip the GPU renderer (as without a GPU)
  AudioOptions audio;
};

class SdlWindowPlatform : public Platform {
 public:
  ~SdlWindowPlatform() override;
  Vec2 WindowSize() const override;
  float PixelRatio() const override { return pixelRatio_; }
  bool PollEvents(InputEvents& out) override;
  Renderer& GetRenderer() override { return *renderer_; }
  AudioBackend& GetAudio() override { return *audio_; }
  void SetTextInput(bool active) override;
  bool ConsumeRedraw() override {
    bool r = redraw_;
    redraw_ = false;
    return r;
  }

  SdlRenderer& Sdl() { return *renderer_; }
  bool HasVsync() const { return vsync_; }
  bool IsSoftware() const { return software_; }
  // Hidden or minimised: the frame loop sleeps on events instead of drawing.
  bool IsHidden() const;
  SDL_Window* Window() const { return window_; }
  // Translates one SDL event; public so tests can feed synthetic events.
  void Translate(const SDL_Event& e, InputEvents& out);

 private:
  friend std::unique_ptr<SdlWindowPlatform> CreateWindowPlatform(const WindowOptions&, std::string*);
  SdlWindowPlatform() = default;
  void UpdatePixelRatio();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
  std::unique_ptr<AudioBackend> audio_;
  float pixelRatio_ = 1.0f;
  bool vsync_ = false, software_ = false, quit_ = false;
  bool redraw_ = false;      // the window's picture was lost (exposed, restored, device reset)
  long long fingerId_ = -1;  // the touch that acts as the pointer
};

// Whether the machine has a GPU to draw with (on Linux: a DRM render node). Without one the
// window draws with SDL's software renderer.
bool HasGpu();

// Null (and the reason in *error) when there is no display or no renderer can be made.
std::unique_ptr<SdlWindowPlatform> CreateWindowPlatform(const WindowOptions& options = {},
                                                        std::string* error = nullptr);

// Draws into a w x h surface with SDL's software renderer: byte-identical from run to run and
// needs no video subsystem. Audio is silent unless a backend is handed in.
class OffscreenPlatform : public Platform {
 public:
  OffscreenPlatform(int width, int height, std::unique_ptr<AudioBackend> audio = nullptr);
  ~OffscreenPlatform() override;
  OffscreenPlatform(const OffscreenPlatform&) = delete;
  OffscreenPlatform& operator=(const OffscreenPlatform&) = delete;

  Vec2 WindowSize() const override;
  bool PollEvents(InputEvents& out) override;
  Renderer& GetRenderer() override { return *renderer_; }
  AudioBackend& GetAudio() override { return *audio_; }

  bool Ok() const { return renderer_ != nullptr; }
  SdlRenderer& Sdl() { return *renderer_; }
  SDL_Surface* Surface() const { return surface_; }
  // Pixel of the last frame as 0xAARRGGBB.
  uint32_t PixelAt(int x, int y) const;
  // Events queued by a test or the script runner, handed out at the next poll.
  void Push(const InputEvent& e) { pending_.push_back(e); }
  void RequestQuit() { quit_ = true; }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
  std::unique_ptr<AudioBackend> audio_;
  InputEvents pending_;
  bool quit_ = false;
};

// Null (with a log line) when the surface or its renderer cannot be made.
std::unique_ptr<OffscreenPlatform> CreateOffscreenPlatform(int width, int height,
                                                           std::unique_ptr<AudioBackend> audio = nullptr);

}  // namespace eng
