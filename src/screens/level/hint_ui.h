// A short message over the screen that closes itself after two seconds; a new one closes the
// one still open.
#pragma once

#include <memory>
#include <string>

#include "engine/tasks.h"
#include "ui/ui_base.h"

namespace qm {

class HintUI : public UIBase {
 public:
  static constexpr float SHOW_TIME = 2;
  static std::shared_ptr<HintUI> Create(std::string content);
  ~HintUI() override;
  std::string GetTypeName() const override { return "HintUI"; }
  // Builds the view once; a pop-up shown again after the one above it closed keeps its view
  // (a rebuild would pay its gold or start its countdown a second time).
  void Build();
  void Attach();
  void OnMessage(const KeyValuesUpdate& kv);
  void OnDestroyRoot() override;

  std::string content;
  eng::TaskHandle closeTask;

 private:
  bool listening_ = false;
};

}  // namespace qm
