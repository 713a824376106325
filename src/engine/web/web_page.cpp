// The page's test support: the node hook (window.qmTest.node) tells what a node shows and where
// it is on the screen, so a browser test taps where a player would (it only reads, it changes
// nothing); the page script's result goes to the console.
#include "engine/web/web_page.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/components.h"
#include "engine/driver.h"
#include "engine/engine.h"

// JSON of the node at path (the script runner's lookup), "null" when there is none: active,
// text, image, the rectangle in window pixels (CSS pixels of the canvas) and the names of its
// active children.
extern "C" EMSCRIPTEN_KEEPALIVE const char* qm_test_node(const char* path) {
  static std::string out;
  out = "null";
  eng::Engine* engine = eng::Engine::Current();
  if (!engine || !path) return out.c_str();
  eng::Node* node = engine->GetWorld().Find(path);
  if (!node) return out.c_str();
  engine->Layout();
  const eng::RectF& r = node->ScreenRect();
  nlohmann::json children = nlohmann::json::array();
  for (size_t i = 0; i < node->ChildCount(); ++i)
    if (node->Child(i)->ActiveInHierarchy()) children.push_back(node->Child(i)->Name());
  const auto* image = node->Get<eng::Image>();
  nlohmann::json j = {{"active", node->ActiveInHierarchy()},
                      {"text", eng::Driver::TextOf(node)},
                      {"image", image ? image->sprite : ""},
                      {"x", r.x},
                      {"y", r.y},
                      {"w", r.w},
                      {"h", r.h},
                      {"children", children}};
  out = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return out.c_str();
}

// clang-format off
EM_JS(void, qm_js_report_script, (int ok, int commands, const char* text), {
  var url = Module.qmScriptUrl || "script";
  var message = UTF8ToString(text);
  window.qmScriptResult = {ok: !!ok, message: message, commands: commands};
  if (ok) console.log("script " + url + ": " + commands + " commands passed");
  else console.error("script FAILED: " + message);
});
// clang-format on

namespace eng::web {
void ReportScript(bool ok, int commands, const std::string& message) {
  qm_js_report_script(ok ? 1 : 0, commands, message.c_str());
}

}  // namespace eng::web
