// Fuzzes view templates: fuzzed JSON is built through the engine's template builder with the
// real component registry, then laid out, drawn for a frame, hit-tested and destroyed.
#include <string>

#include "engine/engine.h"
#include "engine/null_platform.h"
#include "engine/resources.h"
#include "engine/templates.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    qmfuzz::QuietLog();
    eng::Resources::SetRoot(std::string(QM_SOURCE_DIR) + "/assets");  // sprites and fonts by name
    return true;
  }();
  (void)ready;
  const std::string text(reinterpret_cast<const char*>(data), size);

  eng::NullPlatform platform({540, 960});
  eng::Engine engine(platform);
  eng::World& world = engine.GetWorld();
  eng::Node* canvas = world.CreateNode("Canvas");
  size_t before = canvas->ChildCount();
  eng::Node* built = eng::ViewTemplates::InstantiateJson(world, text, canvas, "fuzz");
  if (!built && canvas->ChildCount() != before) qmfuzz::Fail("a failed build left nodes behind");
  eng::Node* root = eng::ViewTemplates::InstantiateJson(world, text, nullptr, "fuzz-root");
  if (!root && world.RootCount() != 1) qmfuzz::Fail("a failed root build left nodes behind");

  engine.Layout();
  (void)engine.RaycastAll({270, 480});
  (void)engine.RaycastAll({0, 0});
  engine.Step(1.0 / 60);
  if (built) {
    (void)built->Path();
    built->Destroy();
  }
  engine.Step(1.0 / 60);
  return 0;
}
