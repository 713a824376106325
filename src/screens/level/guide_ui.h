// The spotlight guide: one element of the screen shown above a dimmed cover with a tip beside
// it, until the player taps. The element itself hides meanwhile; a copy stands in its place.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/ui_base.h"

namespace qm {

class GuideUI : public UIBase {
 public:
  static std::shared_ptr<GuideUI> Create(eng::Node* oriObj, std::function<void()> callback, std::string tip);
  std::string GetTypeName() const override { return "GuideUI"; }
  // Builds the view once; a pop-up shown again after the one above it closed keeps its view
  // (a rebuild would pay its gold or start its countdown a second time).
  void Build();
  void Attach();
  void OnDestroyRoot() override;

  eng::Node* oriObj = nullptr;
  std::function<void()> callback;
  std::string tip;
  eng::Node* clone = nullptr;
};

// A copy of a node's look (rectangles, pictures, labels, opacity; no buttons or behaviour)
// under a new parent.
eng::Node* CloneLook(const eng::Node& source, eng::Node& parent);

}  // namespace qm
