// Fuzzes the test-script runner: fuzzed script text against a small live scene (a canvas with a
// button that changes a label, and a hidden node) on the headless engine.
#include <string>

#include "engine/components.h"
#include "engine/driver.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/null_platform.h"
#include "engine/script.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qmfuzz::QuietLog();
  const std::string text(reinterpret_cast<const char*>(data), size);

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
