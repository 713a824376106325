// The text-fit rules on small views, measured by the null back end (0.55 em a character, lines
// of 1.2 em), one label a case.
#include "engine/text_fit.h"

#include <gtest/gtest.h>

#include "engine/templates.h"
#include "support/harness.h"

namespace {

// A view on a canvas the size of the design area (1 unit = 1 pixel in a 1080 x 1920 window).
std::string View(const std::string& children) {
  return R"({"name": "V", "components": [{"type": "Canvas"}], "children": [)" + children + "]}";
}

// A button of w x h with its caption filling it.
std::string Button(int w, int h, const std::string& caption, int size, bool wrap = true) {
  return R"({"name": "Btn", "rect": {"size": [)" + std::to_string(w) + ", " + std::to_string(h) +
         R"(]}, "components": [{"type": "Image"}, {"type": "Button"}], "children": [{"name": "Text",
         "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, "components": [{"type": "Text",
         "text": ")" +
         caption + R"(", "size": )" + std::to_string(size) + (wrap ? "" : R"(, "wrap": false)") + "}]}]}";
}

TEST(TextFit, EachRuleNamesTheLabelAndWhatIsWrong) {
  struct Case {
    const char* what;
    std::string children;
    const char* fault;  // part of the one fault expected; "" for none
  };
  const Case cases[] = {
      {"a caption with room", Button(400, 120, "Play", 40), ""},
      {"a caption that wraps", Button(300, 120, "Play the game now", 40), "wraps onto 2 lines in its button"},
      {"a one-line label too long", Button(200, 80, "Recommencer", 40, false),
       "is wider than its box (242 > 200"},
      {"a caption that touches its button's sides", Button(250, 100, "Recommencer", 40, false),
       "comes within 4 px of the side of V/Btn (at least 10)"},
      {"a text taller than its box",
       R"({"name": "Hint", "rect": {"size": [220, 60]}, "components": [{"type": "Text", "size": 40,
          "text": "abcde abcde abcde"}]})",
       "is taller than its box"},
      {"a word wider than a wrapping box",
       R"({"name": "Hint", "rect": {"size": [200, 300]}, "components": [{"type": "Text", "size": 40,
          "text": "Recommencer"}]})",
       "has a word wider than its box"},
      {"a label cut by a mask",
       R"({"name": "M", "rect": {"size": [100, 100]}, "components": [{"type": "Mask"}], "children": [
          {"name": "T", "rect": {"size": [300, 80]}, "components": [{"type": "Text", "size": 40, "text": "abcdefgh"}]}]})",
       "is cut by the clip around it"},
      {"a list row scrolled below its view",
       R"({"name": "S", "rect": {"size": [600, 100]}, "components": [{"type": "ScrollView"}], "children": [
          {"name": "T", "rect": {"pos": [0, -400], "size": [300, 80]}, "components": [{"type": "Text", "size": 40,
           "text": "Row"}]}]})",
       ""},
      {"a label off the window",
       R"({"name": "T", "rect": {"pos": [600, 0], "size": [300, 80]}, "components": [{"type": "Text",
          "size": 40, "text": "abcdefgh"}]})",
       "runs off the window"},
  };
  for (const Case& c : cases) {
    qmtest::Harness h({1080, 1920});
    ASSERT_NE(eng::ViewTemplates::InstantiateJson(h.World(), View(c.children)), nullptr) << c.what;
    h.Frames(1);
    std::vector<eng::TextFault> faults =
        eng::CheckTextFit(h.World(), {1080, 1920}, h.Platform().GetRenderer());
    std::string said;
    for (const eng::TextFault& f : faults) said += "\n  " + f.what;
    if (!*c.fault) {
      EXPECT_TRUE(faults.empty()) << c.what << said;
      continue;
    }
    bool found = false;
    for (const eng::TextFault& f : faults) {
      found = found || f.what.find(c.fault) != std::string::npos;
      EXPECT_NE(f.node, nullptr);
      EXPECT_FALSE(f.text.empty());
    }
    EXPECT_TRUE(found) << c.what << said;
  }
}

}  // namespace
