// Window and offscreen platforms on SDL2, and the translation of SDL events to InputEvents.
#include "engine/sdl/sdl_platform.h"

#include <SDL.h>

#include <filesystem>

#include "engine/log.h"
#include "engine/null_platform.h"

namespace eng {

// ---- window ------------------------------------------------------------------------------

bool HasGpu() {
#ifdef __linux__
  // Mesa and the GPU drivers draw through a DRM render node; without one there is no GPU.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
    if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
#else
  return true;
#endif
}

std::unique_ptr<SdlWindowPlatform> CreateWindowPlatform(const WindowOptions& options, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return nullptr;
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(std::string("no display available (") + SDL_GetError() + ")");
  // With no X11 or Wayland display SDL quietly picks its offscreen driver: a window nobody sees.
  // That only counts as a display when asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy") &&
      !(wanted && std::string(wanted) == driver)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return fail(std::string("no display available: SDL found only its ") + driver + " video driver");
  }
  std::unique_ptr<SdlWindowPlatform> p(new SdlWindowPlatform());
  // Without a GPU, OpenGL is itself drawn in software (Mesa's llvmpipe), and loading it costs
  // about 150 ms before the first frame: SDL's own software renderer, drawing straight into
  // the window, starts at once and draws a frame for less.
  bool software = options.softwareRenderer;
  if (!software && !HasGpu()) {
    software = true;
    Log::Info("render: no GPU render node; drawing in software");
  }
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  p->window_ =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                       options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
  if (!p->window_) return fail(std::string("cannot open a window (") + SDL_GetError() + ")");
  if (!software)
    p->sdlRenderer_ = SDL_CreateRenderer(
        p->window_, -1, SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
  if (!p->sdlRenderer_) {
    if (!software) Log::Info(std::string("render: no GPU renderer (") + SDL_GetError() + "), using software");
    p->sdlRenderer_ = SDL_CreateRenderer(p->window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!p->sdlRenderer_) return fail(std::string("cannot create a renderer (") + SDL_GetError() + ")");
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(p->sdlRenderer_, &info);
  p->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  p->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  p->renderer_ = std::make_unique<SdlRenderer>(p->sdlRenderer_, nullptr);
  p->renderer_->SetPresent(true);
  p->UpdatePixelRatio();
  // Opening the sound device can take a tenth of a second (longer when there is none): the
  // first frames do not wait for it.
  p->audio_ = CreateAudioInBackground(options.audio);
  SDL_StopTextInput();  // on until a text field asks for it
  Log::Info(std::string("render: ") + (info.name ? info.name : "?") + (p->vsync_ ? " with vsync" : "") +
            ", pixel ratio " + std::to_string(p->pixelRatio_));
  return p;
}

SdlWindowPlatform::~SdlWindowPlatform() {
  renderer_.reset();
  audio_.reset();
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Vec2 SdlWindowPlatform::WindowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlWindowPlatform::UpdatePixelRatio() {
  int w = 0, h = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_GetRendererOutputSize(sdlRenderer_, &dw, &dh);
  pixelRatio_ = w > 0 && dw > 0 ? static_cast<float>(dw) / w : 1.0f;
}

bool SdlWindowPlatform::IsHidden() const {
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}

void SdlWindowPlatform::SetTextInput(bool active) {
  if (active)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

namespace {
// Letters and function keys as Key events, named in lower case ("p", "f1"), with Control. A
// plain letter while text is being typed into a field belongs to the text, not to a shortcut.
void PushKey(const SDL_Keysym& sym, InputEvents& out) {
  InputEvent ev;
  ev.type = InputEvent::Type::Key;
  ev.ctrl = (sym.mod & KMOD_CTRL) != 0;
  if (sym.sym >= SDLK_a && sym.sym <= SDLK_z)
    ev.key = std::string(1, static_cast<char>(sym.sym));
  else if (sym.sym >= SDLK_F1 && sym.sym <= SDLK_F12)
    ev.key = "f" + std::to_string(sym.sym - SDLK_F1 + 1);
  if (ev.key.empty() || (!ev.ctrl && ev.key.size() == 1 && SDL_IsTextInputActive())) return;
  out.push_back(ev);
}
}  // namespace

void SdlWindowPlatform::Translate(const SDL_Event& e, InputEvents& out) {
  auto push = [&](InputEvent::Type type, float x = 0, float y = 0) {
    InputEvent ev;
    ev.type = type;
    ev.x = x;
    ev.y = y;
    out.push_back(ev);
    return &out.back();
  };
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      push(InputEvent::Type::Quit);
      break;
    case SDL_WINDOWEVENT:
      // Frames are presented only when the picture changes: one the system threw away (an
      // uncovered or restored window) must be drawn again.
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
          e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        redraw_ = true;
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
        UpdatePixelRatio();
        Vec2 size = WindowSize();
        push(InputEvent::Type::Resize, size.x, size.y);
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        push(InputEvent::Type::FocusLost);
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        push(InputEvent::Type::FocusGained);
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      renderer_->ClearCaches();  // every texture went with the device
      redraw_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
      redraw_ = true;
      break;
    // Touches are handled as fingers; SDL's mouse copies of them are skipped.
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      push(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp,
           static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      push(InputEvent::Type::PointerMove, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      break;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      int mx = 0, my = 0;
      SDL_GetMouseState(&mx, &my);
      float dy = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
      push(InputEvent::Type::Wheel, static_cast<float>(mx), static_cast<float>(my))->wheelY = dy;
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The first finger down is the pointer until it lifts; others are ignored.
      long long id = static_cast<long long>(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN && fingerId_ == -1) fingerId_ = id;
      if (id != fingerId_) break;
      Vec2 size = WindowSize();
      float x = e.tfinger.x * size.x, y = e.tfinger.y * size.y;
      if (e.type == SDL_FINGERDOWN) {
        push(InputEvent::Type::PointerDown, x, y);
      } else if (e.type == SDL_FINGERMOTION) {
        push(InputEvent::Type::PointerMove, x, y);
      } else {
        push(InputEvent::Type::PointerUp, x, y);
        fingerId_ = -1;
      }
      break;
    }
    case SDL_KEYDOWN:
      switch (e.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
          if (!e.key.repeat) push(InputEvent::Type::BackKey);
          break;
        case SDLK_BACKSPACE:
          push(InputEvent::Type::KeyBackspace);
          break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
          if (!e.key.repeat) push(InputEvent::Type::KeyEnter);
          break;
        case SDLK_SPACE:  // typed as text while a field is being edited
          if (!e.key.repeat && !SDL_IsTextInputActive()) push(InputEvent::Type::Activate);
          break;
        case SDLK_UP:
          push(InputEvent::Type::NavigateUp);
          break;
        case SDLK_DOWN:
          push(InputEvent::Type::NavigateDown);
          break;
        case SDLK_LEFT:
          push(InputEvent::Type::NavigateLeft);
          break;
        case SDLK_RIGHT:
          push(InputEvent::Type::NavigateRight);
          break;
        default:
          if (!e.key.repeat) PushKey(e.key.keysym, out);
          break;
      }
      break;
    case SDL_TEXTINPUT:
      push(InputEvent::Type::TextInput)->text = e.text.text;
      break;
    default:
      break;
  }
}

bool SdlWindowPlatform::PollEvents(InputEvents& out) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Translate(e, out);
  return !quit_;
}

// ---- offscreen ---------------------------------------------------------------------------

OffscreenPlatform::OffscreenPlatform(int width, int height, std::unique_ptr<AudioBackend> audio)
    : audio_(audio ? std::move(audio) : std::make_unique<SilentAudio>()) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) {
    Log::Error(std::string("offscreen: cannot create a surface: ") + SDL_GetError());
    return;
  }
  sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!sdlRenderer_) {
    Log::Error(std::string("offscreen: cannot create a software renderer: ") + SDL_GetError());
    return;
  }
  renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_, surface_);
}

OffscreenPlatform::~OffscreenPlatform() {
  renderer_.reset();
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

Vec2 OffscreenPlatform::WindowSize() const {
  return surface_ ? Vec2{static_cast<float>(surface_->w), static_cast<float>(surface_->h)} : Vec2{0, 0};
}

bool OffscreenPlatform::PollEvents(InputEvents& out) {
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
  return !quit_;
}

uint32_t OffscreenPlatform::PixelAt(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
  return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) +
                                           y * surface_->pitch)[x];
}

std::unique_ptr<OffscreenPlatform> CreateOffscreenPlatform(int width, int height,
                                                           std::unique_ptr<AudioBackend> audio) {
  auto p = std::make_unique<OffscreenPlatform>(width, height, std::move(audio));
  if (!p->Ok()) return nullptr;
  return p;
}

}  // namespace eng
