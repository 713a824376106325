// The program opens on the loading screen and reaches the game by itself; the form gallery
// draws a form or view by name or template path at the window size asked for.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "run_app.h"
#include "support/test_env.h"

namespace {

using qmtest::Outcome;
using qmtest::RunApp;

class AppUi : public ::testing::Test {
 protected:
  std::string Common() const {
    return " --headless --seed 7 --data-dir " + dir_.File("data") + " --assets " +
           qmtest::AssetsDir().string();
  }
  // Width and height from a PNG's header.
  static std::pair<uint32_t, uint32_t> PngSize(const std::string& png) {
    auto be = [&](size_t at) {
      return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
             (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    return png.size() > 24 ? std::pair{be(16), be(20)} : std::pair{0u, 0u};
  }
  qmtest::TempDir dir_;
};

TEST_F(AppUi, TheLoadingScreenComesFirstAndOpensTheGame) {
  std::string script = (qmtest::SourceDir() / "tests/scripts/loading.txt").string();
  Outcome r = RunApp(Common() + " --script " + script);
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("commands passed"), std::string::npos) << r.output;
}

TEST_F(AppUi, TheGalleryDrawsAFormByNameOrPathAtTheSizeAskedFor) {
  struct Case {
    const char* form;
    const char* size;
    uint32_t w, h;
  };
  const Case cases[] = {{"WaitingPanel", "540x960", 540, 960},
                        {"Prefabs/UIBase/WaitingPanel", "1080x2400", 1080, 2400},
                        {"BackImage", "1280x720", 1280, 720}};
  for (const Case& c : cases) {
    std::string file = dir_.File(std::string("g") + c.size + ".png");
    Outcome r = RunApp(Common() + " --form " + c.form + " --size " + c.size + " --screenshot " + file);
    ASSERT_EQ(r.code, 0) << c.form << r.output;
    std::string png = qmtest::ReadFile(file);
    EXPECT_EQ(PngSize(png), (std::pair{c.w, c.h})) << c.form;
  }
  Outcome missing = RunApp(Common() + " --form NoSuchForm --screenshot " + dir_.File("none.png"));
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.output.find("could not open \"NoSuchForm\""), std::string::npos) << missing.output;
  for (const char* bad : {"big", "10x10", "540x", "540x960x2"}) {
    Outcome r = RunApp(Common() + " --size " + bad);
    EXPECT_EQ(r.code, 2) << bad;  // a bad command line, like every other flag
    EXPECT_NE(r.output.find("--size needs"), std::string::npos) << bad;
  }
}

}  // namespace
