// The demo scene, built from its view template.
#include "demo.h"

#include <memory>
#include <string>

#include "engine/components.h"
#include "engine/log.h"
#include "engine/templates.h"

namespace qm {

void RegisterDemoScene(eng::World& world) {
  world.RegisterScene("Demo", [](eng::World& w) {
    eng::Node* ui = eng::ViewTemplates::Instantiate(w, "Prefabs/Demo/DemoUI");
    if (!ui) return;
    auto* title = ui->Find("Title") ? ui->Find("Title")->Get<eng::Text>() : nullptr;
    auto* button = ui->Find("TapButton") ? ui->Find("TapButton")->Get<eng::Button>() : nullptr;
    if (!title || !button) {
      eng::Log::Error("demo template lacks Title or TapButton");
      return;
    }
    auto taps = std::make_shared<int>(0);
    button->onClick.Add([title, taps] {
      ++*taps;
      title->text = "Tapped " + std::to_string(*taps) + (*taps == 1 ? " time" : " times");
    });
    eng::Log::Info("demo scene ready");
  });
}

}  // namespace qm
