// The real executable's pictures and window: a headless screenshot is a real PNG of the first
// screen, the same bytes every run, also from a script; with no display the window run says how
// to run headless and fails.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "run_app.h"
#include "support/test_env.h"

namespace {

using qmtest::Outcome;
using qmtest::RunApp;

class AppPictures : public ::testing::Test {
 protected:
  std::string Common() const {
    return " --seed 7 --data-dir " + dir_.File("data") + " --assets " + qmtest::AssetsDir().string();
  }
  qmtest::TempDir dir_;
};

TEST_F(AppPictures, HeadlessScreenshotIsAStablePng) {
  Outcome a = RunApp("--headless --screenshot " + dir_.File("a.png") + Common());
  Outcome b = RunApp("--headless --screenshot " + dir_.File("b.png") + Common());
  ASSERT_EQ(a.code, 0) << a.output;
  ASSERT_EQ(b.code, 0) << b.output;
  std::string pa = qmtest::ReadFile(dir_.File("a.png")), pb = qmtest::ReadFile(dir_.File("b.png"));
  ASSERT_GT(pa.size(), 1000u) << "a drawn screen, not an empty one";
  EXPECT_EQ(pa.substr(1, 3), "PNG");
  EXPECT_EQ(pa, pb);
}

TEST_F(AppPictures, ScriptScreenshotDrawsOffscreen) {
  std::string script = dir_.File("shot.txt");
  qmtest::WriteFile(script, "wait 0.1\nscreenshot " + dir_.File("s.png") + "\n");
  Outcome r = RunApp("--headless --script " + script + Common());
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_GT(qmtest::ReadFile(dir_.File("s.png")).size(), 1000u);
  // An unwritable screenshot fails the run.
  Outcome bad = RunApp("--headless --screenshot " + dir_.File("no/such/dir/x.png") + Common());
  EXPECT_EQ(bad.code, 1) << bad.output;
}

TEST_F(AppPictures, WindowWithoutADisplayExplainsAndFails) {
  // No X11 or Wayland display: SDL would only find its invisible offscreen driver.
  Outcome r = RunApp(Common(), "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ");
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find("needs a display"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("xvfb-run"), std::string::npos) << r.output;
}

}  // namespace
