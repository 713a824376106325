// The form gallery: opens one form or view on the real canvas, by its path-index name or its
// template path, with sample data where a screen registered some, so a designer can look at
// it (quillmar --headless --form NAME --screenshot FILE).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/node.h"

namespace qm {

class FormGallery {
 public:
  // Opens the form with sample data; false when it could not.
  using Opener = std::function<bool()>;
  // A screen's way of being shown in the gallery (a Create with sample arguments). A name
  // without an opener is shown as its bare template on the "Normal" layer.
  static void RegisterSample(const std::string& name, Opener open);
  static bool HasSample(const std::string& name);
  static std::vector<std::string> SampleNames();
  // Shows name; false (logged) when neither a sample nor a template is found.
  static bool Open(const std::string& name);
  // Whether the last Open showed something (the command line exits 1 when it did not).
  static bool LastOpened();
  // Registers the scene "FormGallery", which opens name when it loads.
  static void RegisterScene(eng::World& world, const std::string& name);
};

}  // namespace qm
