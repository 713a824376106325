// Template factories of the UI framework's components.
#include "ui/ui_kinds.h"

#include <string>

#include "engine/templates.h"
#include "ui/loading_ui.h"
#include "ui/safe_area_view.h"
#include "ui/waiting_panel.h"

namespace qm {

namespace {
// Node paths below the component's node, each of which must exist.
std::vector<eng::Node*> Nodes(eng::Node& n, const eng::Props& p, const char* key) {
  std::vector<eng::Node*> out;
  if (!p.Has(key)) return out;
  std::string list = p.String(key);
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    std::string path = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!path.empty()) {
      eng::Node* found = n.Find(path);
      if (!found) p.Fail(std::string("\"") + key + "\" names a missing node \"" + path + "\"");
      out.push_back(found);
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}
}  // namespace

void RegisterUiKinds() {
  static bool done = false;
  if (done) return;
  done = true;
  eng::ComponentRegistry::Register("WaitingPanel", [](eng::Node& n, const eng::Props&) -> eng::Component* {
    return n.Add<WaitingPanel>();
  });
  eng::ComponentRegistry::Register("WaitingAnimation",
                                   [](eng::Node& n, const eng::Props& p) -> eng::Component* {
                                     auto* c = n.Add<WaitingAnimation>();
                                     if (p.Has("waitingTxt")) {
                                       eng::Node* t = n.Find(p.String("waitingTxt"));
                                       c->waitingTxt = t ? t->Get<eng::Text>() : nullptr;
                                       if (!c->waitingTxt) p.Fail("\"waitingTxt\" names no text");
                                     }
                                     return c;
                                   });
  eng::ComponentRegistry::Register("SafeAreaView", [](eng::Node& n, const eng::Props& p) -> eng::Component* {
    auto* c = n.Add<SafeAreaView>();
    c->areas = Nodes(n, p, "areas");
    c->maskAreas = Nodes(n, p, "maskAreas");
    c->matchWidth = p.Float("matchWidth", c->matchWidth);
    c->matchHeight = p.Float("matchHeight", c->matchHeight);
    c->minRatio = p.Float("minRatio", c->minRatio);
    c->maxRatio = p.Float("maxRatio", c->maxRatio);
    c->maxShowWidthRatio = p.Float("maxShowWidthRatio", c->maxShowWidthRatio);
    return c;
  });
  eng::ComponentRegistry::Register(
      "AdaptScreen", [](eng::Node& n, const eng::Props&) -> eng::Component* { return n.Add<AdaptScreen>(); });
  eng::ComponentRegistry::Register("LoadingUI", [](eng::Node& n, const eng::Props& p) -> eng::Component* {
    auto* c = n.Add<LoadingUI>();
    auto text = [&](const char* key) -> eng::Text* {
      eng::Node* t = p.Has(key) ? n.Find(p.String(key)) : nullptr;
      if (p.Has(key) && (!t || !t->Get<eng::Text>())) p.Fail(std::string("\"") + key + "\" names no text");
      return t ? t->Get<eng::Text>() : nullptr;
    };
    c->progressLabel = text("progressLabel");
    c->tipsLabel = text("tipsLabel");
    if (p.Has("subtitleLabel")) {
      c->subtitleLabel = n.Find(p.String("subtitleLabel"));
      if (!c->subtitleLabel) p.Fail("\"subtitleLabel\" names a missing node");
    }
    if (p.Has("loadingLabel")) {
      c->loadingLabel = n.Find(p.String("loadingLabel"));
      if (!c->loadingLabel) p.Fail("\"loadingLabel\" names a missing node");
    }
    if (p.Has("progressImg")) {
      eng::Node* img = n.Find(p.String("progressImg"));
      c->progressImg = img ? img->Get<eng::Image>() : nullptr;
      if (!c->progressImg) p.Fail("\"progressImg\" names no image");
    }
    return c;
  });
}

}  // namespace qm
