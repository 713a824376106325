// Fuzzes the test-script runner: fuzzed script text against a small live scene (a canvas with a
// button that changes a label, and a hidden node) on the headless engine.
#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/components.h"
#include "engine/driver.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/null_platform.h"
#include "engine/script.h"
#include "fuzz_support.h"

namespace {

// A rough count of the frames a script asks for. The runner allows an hour per command (about
// 3 s of fuzzing each), so scripts that want more than a minute in all are skipped to keep the
// fuzzer fast; this only filters, the runner parses for itself.
double RequestedFrames(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  double frames = 0;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string cmd, arg;
    words >> cmd;
    std::getline(words, arg);
    std::erase(arg, '"');
    double v = std::strtod(arg.c_str(), nullptr);
    if (!(v >= 0)) v = 0;
    if (cmd == "wait") frames += v * 60;
    if (cmd == "frames") frames += v;
    frames += 2;  // taps and keys run frames too
  }
  return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qmfuzz::QuietLog();
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (RequestedFrames(text) > 3600) return 0;

  eng::LogCapture log(true);
  eng::NullPlatform platform({540, 960});
  eng::Engine engine(platform);
  eng::Driver driver(engine);
  eng::World& world = engine.GetWorld();
  eng::Node* canvas = world.CreateNode("Canvas");
  canvas->Add<eng::Canvas>()->sortingOrder = 3;
  eng::Node* button = world.CreateNode("Button", canvas);
  button->rect.sizeDelta = {200, 80};
  button->Add<eng::Image>();
  eng::Text* label = world.CreateNode("Label", canvas)->Add<eng::Text>();
  label->text = "not yet";
  button->Add<eng::Button>()->onClick.Add([label] {
    label->text = "was tapped";
    eng::Log::Info("button tapped");
  });
  world.CreateNode("Hidden", canvas)->SetActive(false);

  eng::ScriptRunner runner(driver, log);
  eng::ScriptResult r = runner.Run(text, "fuzz.txt");
  if (!r.ok && r.message.rfind("fuzz.txt:", 0) != 0) qmfuzz::Fail("a failure message names no line");
  if (r.commands < 0) qmfuzz::Fail("negative command count");
  return 0;
}
