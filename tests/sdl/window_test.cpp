// The SDL window platform on the dummy video driver: size and title, screenshots of presented
// frames, SDL events as the engine's input (mouse and first finger as the pointer, without the
// mouse copies SDL makes of touches; wheel, back keys, text, resize), frame loop, no display.
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "engine/sdl/frame_loop.h"
#include "sdl_fixture.h"

namespace qmtest {
namespace {

using T = eng::InputEvent::Type;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    eng::WindowOptions o;
    o.softwareRenderer = true;
    o.audio.driver = "dummy";
    std::string why;
    platform_ = eng::CreateWindowPlatform(o, &why);
    ASSERT_NE(platform_, nullptr) << why;
  }
  void TearDown() override {
    platform_.reset();
    unsetenv("SDL_VIDEODRIVER");
  }
  eng::InputEvents Feed(const SDL_Event& e) {
    eng::InputEvents out;
    platform_->Translate(e, out);
    return out;
  }

  eng::LogCapture log_;
  std::unique_ptr<eng::SdlWindowPlatform> platform_;
};

SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    e.button.button = button;
  }
  return e;
}

SDL_Event Key(SDL_Keycode sym, bool repeat = false, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

TEST_F(WindowTest, WindowIsPortraitAndSized) {
  EXPECT_EQ(platform_->WindowSize().x, 540);
  EXPECT_EQ(platform_->WindowSize().y, 960);
  EXPECT_FLOAT_EQ(platform_->PixelRatio(), 1.0f);
  EXPECT_STREQ(SDL_GetWindowTitle(platform_->Window()), "Quillmar");
}

TEST_F(WindowTest, ScreenshotOfAPresentedFrame) {
  // A window's back buffer is gone after presenting; the screenshot must still show the frame.
  eng::DrawList l;
  l.width = 540;
  l.height = 960;
  l.clear = {0, 0, 255, 255};
  eng::DrawImage img;
  img.rect = {10, 10, 100, 100};
  img.color = {255, 0, 0, 255};
  l.commands.push_back(img);
  platform_->GetRenderer().Render(l);
  TempDir dir;
  ASSERT_TRUE(platform_->GetRenderer().SavePng(dir.File("w.png")));
  SDL_Surface* back = IMG_Load(dir.File("w.png").c_str());
  ASSERT_NE(back, nullptr);
  SDL_Surface* px = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_ARGB8888, 0);
  auto at = [&](int x, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(px->pixels) + y * px->pitch)[x];
  };
  EXPECT_EQ(at(50, 50), 0xFFFF0000u);
  EXPECT_EQ(at(300, 500), 0xFF0000FFu);
  SDL_FreeSurface(px);
  SDL_FreeSurface(back);
}

TEST_F(WindowTest, EventsTranslate) {
  struct Case {
    const char* name;
    SDL_Event event;
    std::vector<T> want;
  };
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "é");
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  const Case cases[] = {
      {"left press", Mouse(SDL_MOUSEBUTTONDOWN, 10, 20), {T::PointerDown}},
      {"left release", Mouse(SDL_MOUSEBUTTONUP, 10, 20), {T::PointerUp}},
      {"right press is not the pointer", Mouse(SDL_MOUSEBUTTONDOWN, 10, 20, 0, SDL_BUTTON_RIGHT), {}},
      {"move", Mouse(SDL_MOUSEMOTION, 30, 40), {T::PointerMove}},
      {"mouse copy of a touch", Mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_TOUCH_MOUSEID), {}},
      {"escape", Key(SDLK_ESCAPE), {T::BackKey}},
      {"android back", Key(SDLK_AC_BACK), {T::BackKey}},
      {"held escape repeats nothing", Key(SDLK_ESCAPE, true), {}},
      {"backspace repeats", Key(SDLK_BACKSPACE, true), {T::KeyBackspace}},
      {"enter", Key(SDLK_RETURN), {T::KeyEnter}},
      {"a letter", Key(SDLK_p), {T::Key}},
      {"a function key", Key(SDLK_F1), {T::Key}},
      {"with control", Key(SDLK_q, false, KMOD_LCTRL), {T::Key}},
      {"held letter repeats nothing", Key(SDLK_h, true), {}},
      {"other keys", Key(SDLK_TAB), {}},
      {"text", text, {T::TextInput}},
      {"quit", quit, {T::Quit}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = Feed(c.event);
    ASSERT_EQ(out.size(), c.want.size());
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].type, c.want[i]);
  }
  auto press = Feed(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
  EXPECT_EQ(press[0].x, 10);
  EXPECT_EQ(press[0].y, 20);
  EXPECT_EQ(Feed(text)[0].text, "é");
  struct Named {
    SDL_Event event;
    const char* key;
    bool ctrl;
  };
  for (const Named& n :
       {Named{Key(SDLK_p), "p", false}, Named{Key(SDLK_F1), "f1", false}, Named{Key(SDLK_F12), "f12", false},
        Named{Key(SDLK_q, false, KMOD_RCTRL), "q", true}}) {
    auto out = Feed(n.event);
    ASSERT_EQ(out.size(), 1u) << n.key;
    EXPECT_EQ(out[0].key, n.key);
    EXPECT_EQ(out[0].ctrl, n.ctrl) << n.key;
  }
  // While a field takes text a plain letter is text; with Control it is still a key.
  SDL_StartTextInput();
  EXPECT_TRUE(Feed(Key(SDLK_p)).empty());
  EXPECT_EQ(Feed(Key(SDLK_q, false, KMOD_LCTRL)).size(), 1u);
  EXPECT_EQ(Feed(Key(SDLK_F1)).size(), 1u);
  SDL_StopTextInput();
  eng::InputEvents none;
  EXPECT_FALSE(platform_->PollEvents(none)) << "quit was seen";
}

TEST_F(WindowTest, FirstFingerIsThePointerInWindowPixels) {
  auto down = Feed(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].type, T::PointerDown);
  EXPECT_FLOAT_EQ(down[0].x, 270);
  EXPECT_FLOAT_EQ(down[0].y, 240);
  EXPECT_TRUE(Feed(Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f)).empty()) << "a second finger is ignored";
  EXPECT_EQ(Feed(Finger(SDL_FINGERMOTION, 7, 0.6f, 0.25f))[0].type, T::PointerMove);
  EXPECT_TRUE(Feed(Finger(SDL_FINGERUP, 8, 0.1f, 0.1f)).empty());
  EXPECT_EQ(Feed(Finger(SDL_FINGERUP, 7, 0.6f, 0.25f))[0].type, T::PointerUp);
  EXPECT_EQ(Feed(Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f)).size(), 1u) << "after the lift any finger may lead";
}

TEST_F(WindowTest, WheelAndResize) {
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.preciseY = 1.5f;
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  auto w = Feed(wheel);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].type, T::Wheel);
  EXPECT_FLOAT_EQ(w[0].wheelY, -1.5f);

  SDL_SetWindowSize(platform_->Window(), 600, 1000);
  SDL_Event resize{};
  resize.type = SDL_WINDOWEVENT;
  resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  auto r = Feed(resize);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].type, T::Resize);
  EXPECT_EQ(r[0].x, 600);
  EXPECT_EQ(r[0].y, 1000);
}

TEST_F(WindowTest, FrameLoopClampsStallsAndStopsWhenAsked) {
  EXPECT_DOUBLE_EQ(eng::ClampFrameTime(2.5, 0.1), 0.1);
  EXPECT_DOUBLE_EQ(eng::ClampFrameTime(-1, 0.1), 0.0);
  EXPECT_DOUBLE_EQ(eng::ClampFrameTime(0.016, 0.1), 0.016);
  int steps = 0;
  double longest = 0;
  long long frames = eng::RunFrameLoop(*platform_, [&](double dt) {
    longest = std::max(longest, dt);
    if (steps == 1) SDL_Delay(200);  // a stall
    return ++steps < 4;
  });
  EXPECT_EQ(frames, 4);
  EXPECT_LE(longest, 0.1);
}

// A still screen lets the loop sleep: few steps in a second, and each hands on the whole time
// slept, so game time keeps up with the clock (the stall clamp applies only beyond the planned
// sleep). An event (the audio device arriving, say) may wake it early; that costs a step only.
TEST_F(WindowTest, FrameLoopSleepsWhileIdleAndKeepsTimeExact) {
  eng::FrameLoopOptions o;
  o.idleSeconds = [] { return 0.2; };
  o.drewFrame = [] { return false; };
  double total = 0, longest = 0;
  int steps = 0;
  auto t0 = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
  eng::RunFrameLoop(
      *platform_,
      [&](double dt) {
        eng::InputEvents events;
        platform_->PollEvents(events);  // as the engine's step does: the queue is drained
        total += dt;
        longest = std::max(longest, dt);
        ++steps;
        return elapsed() < 1.0;
      },
      o);
  EXPECT_LT(steps, 15);      // not 60 frames a second
  EXPECT_GT(longest, 0.15);  // a whole sleep, not cut down to a 0.1 s frame
  EXPECT_NEAR(total, elapsed(), 0.05);
}

// The window's picture may be thrown away without any change in the scene: it is drawn again.
TEST_F(WindowTest, ExposedOrRestoredWindowAsksForARedraw) {
  EXPECT_FALSE(platform_->ConsumeRedraw());
  for (Uint8 ev : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_SHOWN}) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = ev;
    Feed(e);
    EXPECT_TRUE(platform_->ConsumeRedraw()) << int(ev);
    EXPECT_FALSE(platform_->ConsumeRedraw()) << int(ev);  // once
  }
  SDL_Event reset{};
  reset.type = SDL_RENDER_DEVICE_RESET;
  Feed(reset);
  EXPECT_TRUE(platform_->ConsumeRedraw());
}

TEST(NoDisplayTest, WindowNeedsARealDisplay) {
  // SDL's offscreen video driver (what SDL picks when X11 and Wayland are absent) is a window
  // nobody sees: unless SDL_VIDEODRIVER names it, it does not count as a display.
  unsetenv("SDL_VIDEODRIVER");
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  std::string why;
  auto p = eng::CreateWindowPlatform({}, &why);
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  EXPECT_EQ(p, nullptr);
  EXPECT_NE(why.find("no display"), std::string::npos) << why;
}

}  // namespace
}  // namespace qmtest
