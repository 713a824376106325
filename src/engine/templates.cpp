// Template parsing and building, the component registry and the engine's built-in kinds.
// This is the one engine file that includes the full JSON library.
#include "engine/templates.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/components.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace eng {
using nlohmann::json;

// ---- Props ----

bool Props::Has(const char* key) const {
  return j_->is_object() && j_->contains(key);
}

void Props::Fail(const std::string& why) const {
  if (error_.empty()) error_ = why;
}

float Props::Float(const char* key, float def) const {
  if (!Has(key)) return def;
  const json& v = (*j_)[key];
  if (!v.is_number()) return Fail(std::string("\"") + key + "\" is not a number"), def;
  return v.get<float>();
}

namespace {
// An integer that fits an int; a wider one would otherwise wrap to some other number.
bool IsInt(const json& v) {
  if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX);
  return v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
}
}  // namespace

int Props::Int(const char* key, int def) const {
  if (!Has(key)) return def;
  const json& v = (*j_)[key];
  if (!IsInt(v)) return Fail(std::string("\"") + key + "\" is not an integer"), def;
  return v.get<int>();
}

bool Props::Bool(const char* key, bool def) const {
  if (!Has(key)) return def;
  const json& v = (*j_)[key];
  if (!v.is_boolean()) return Fail(std::string("\"") + key + "\" is not true or false"), def;
  return v.get<bool>();
}

std::string Props::String(const char* key, const std::string& def) const {
  if (!Has(key)) return def;
  const json& v = (*j_)[key];
  if (!v.is_string()) return Fail(std::string("\"") + key + "\" is not a string"), def;
  return v.get<std::string>();
}

std::vector<float> Props::Floats(const char* key) const {
  std::vector<float> out;
  if (!Has(key)) return out;
  const json& v = (*j_)[key];
  if (!v.is_array()) return Fail(std::string("\"") + key + "\" is not a list of numbers"), out;
  for (const json& e : v) {
    if (!e.is_number())
      return Fail(std::string("\"") + key + "\" is not a list of numbers"), std::vector<float>{};
    out.push_back(e.get<float>());
  }
  return out;
}

Vec2 Props::Vec(const char* key, Vec2 def) const {
  if (!Has(key)) return def;
  auto f = Floats(key);
  if (f.size() != 2) return Fail(std::string("\"") + key + "\" is not a pair of numbers"), def;
  return {f[0], f[1]};
}

Color Props::Colour(const char* key, Color def) const {
  if (!Has(key)) return def;
  Color c;
  if (!Color::Parse(String(key), c))
    return Fail(std::string("\"") + key + "\" is not a colour #RRGGBB[AA]"), def;
  return c;
}

std::vector<std::pair<std::string, int>> Props::IntMap(const char* key) const {
  std::vector<std::pair<std::string, int>> out;
  if (!Has(key)) return out;
  const json& v = (*j_)[key];
  if (!v.is_object()) return Fail(std::string("\"") + key + "\" is not an object"), out;
  for (auto& [k, e] : v.items()) {
    if (!IsInt(e)) return Fail(std::string("\"") + key + "\" holds a value that is not an integer"), out;
    out.emplace_back(k, e.get<int>());
  }
  return out;
}

// ---- registry ----

namespace {

template <typename E>
E Choice(const Props& p, const char* key, std::initializer_list<std::pair<const char*, E>> options, E def) {
  if (!p.Has(key)) return def;
  std::string s = p.String(key);
  for (auto& [name, value] : options)
    if (s == name) return value;
  p.Fail(std::string("\"") + key + "\" has an unknown value \"" + s + "\"");
  return def;
}

void ReadTextStyle(const Props& p, std::string& font, float& size, Color& color) {
  font = p.String("font", font);
  size = p.Float("size", size);
  color = p.Colour("color", color);
}

std::map<std::string, ComponentRegistry::Factory>& Factories();

void RegisterBuiltIns(std::map<std::string, ComponentRegistry::Factory>& f) {
  f["Image"] = [](Node& n, const Props& p) -> Component* {
    auto* c = n.Add<Image>();
    c->sprite = p.String("sprite");
    c->color = p.Colour("color", c->color);
    c->type = Choice(
        p, "imageType",
        {{"simple", Image::Type::Simple}, {"sliced", Image::Type::Sliced}, {"filled", Image::Type::Filled}},
        Image::Type::Simple);
    auto border = p.Floats("border");
    if (border.size() == 4)
      std::copy(border.begin(), border.end(), c->border);
    else if (!border.empty())
      p.Fail("\"border\" needs four numbers");
    c->fillMethod = Choice(p, "fillMethod",
                           {{"horizontal", FillMethod::Horizontal},
                            {"vertical", FillMethod::Vertical},
                            {"radial", FillMethod::Radial360}},
                           FillMethod::Horizontal);
    c->fillAmount = p.Float("fillAmount", 1);
    c->fillOrigin = p.Int("fillOrigin", 0);
    c->fillClockwise = p.Bool("fillClockwise", true);
    c->cornerRadius = p.Float("cornerRadius", 0);
    c->raycastTarget = p.Bool("raycastTarget", true);
    if (p.Bool("nativeSize", false)) c->SetNativeSize();
    return c;
  };
  f["Text"] = [](Node& n, const Props& p) -> Component* {
    auto* c = n.Add<Text>();
    c->text = p.String("text");
    ReadTextStyle(p, c->font, c->size, c->color);
    c->halign =
        Choice(p, "halign", {{"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}},
               HAlign::Center);
    c->valign =
        Choice(p, "valign", {{"top", VAlign::Top}, {"middle", VAlign::Middle}, {"bottom", VAlign::Bottom}},
               VAlign::Middle);
    c->wrap = p.Bool("wrap", true);
    c->raycastTarget = p.Bool("raycastTarget", false);
    return c;
  };
  f["Button"] = [](Node& n, const Props& p) -> Component* {
    auto* c = n.Add<Button>();
    c->interactable = p.Bool("interactable", true);
    c->pressedColor = p.Colour("pressedColor", c->pressedColor);
    c->disabledColor = p.Colour("disabledColor", c->disabledColor);
    return c;
  };
  f["Canvas"] = [](Node& n, const Props& p) -> Component* {
    auto* c = n.Add<Canvas>();
    c->scale =
        Choice(p, "scale",
               {{"fitDesignArea", Canvas::Scale::FitDesignArea}, {"matchWidth", Canvas::Scale::MatchWidth}},
               Canvas::Scale::FitDesignArea);
    c->sortingOrder = p.Int("sortingOrder", 0);
    c->overrideSorting = p.Bool("overrideSorting", false);
    // The camera that draws it: a path below the canvas's node ("" for the node itself), or
    // "#Tag" for a tagged node already in the world.
    if (p.Has("camera")) {
      std::string path = p.String("camera");
      Node* at = path.rfind('#', 0) == 0 ? n.GetWorld().FindWithTag(path.substr(1)) : n.Find(path);
      c->camera = at ? at->Get<Camera>() : nullptr;
      if (!c->camera) p.Fail("canvas camera \"" + path + "\" not found");
    }
    return c;
  };
  f["CanvasGroup"] = [](Node& n, const Props& p) -> Component* {
    auto* c = n.Add<CanvasGroup>();
    c->alpha = p.Float("alpha", 1);
    c->interactable = p.Bool("interactable", true);
    c->blocksRaycasts = p.Bool("blocksRaycasts", true);
    return c;
  };
  f["Camera"] = [](Node& n, const Props& p) -> Component* {
    auto* c = n.Add<Camera>();
    c->depth = p.Float("depth", 0);
    c->background = p.Colour("background", c->background);
    return c;
  };
  f["InputField"] = [](Node& n, const Props& p) -> Component* {
    auto* c = n.Add<InputField>();
    c->text = p.String("text");
    c->placeholder = p.String("placeholder");
    c->characterLimit = p.Int("characterLimit", 0);
    ReadTextStyle(p, c->font, c->size, c->color);
    c->placeholderColor = p.Colour("placeholderColor", c->placeholderColor);
    return c;
  };
  f["ScrollView"] = [](Node& n, const Props& p) -> Component* {
    auto* c = n.Add<ScrollView>();
    c->vertical = p.Bool("vertical", true);
    c->horizontal = p.Bool("horizontal", false);
    std::string content = p.String("content");
    if (!content.empty()) {
      c->content = n.Find(content);
      if (!c->content) p.Fail("scroll content \"" + content + "\" not found");
    }
    return c;
  };
  f["Mask"] = [](Node& n, const Props& p) -> Component* {
    auto* c = n.Add<Mask>();
    c->showMaskGraphic = p.Bool("showMaskGraphic", true);
    return c;
  };
  f["Animator"] = [](Node& n, const Props& p) -> Component* {
    auto* c = n.Add<Animator>();
    for (auto& [name, value] : p.IntMap("parameters")) c->SetInteger(name, value);
    return c;
  };
}

std::map<std::string, ComponentRegistry::Factory>& Factories() {
  static std::map<std::string, ComponentRegistry::Factory> f = [] {
    std::map<std::string, ComponentRegistry::Factory> m;
    RegisterBuiltIns(m);
    return m;
  }();
  return f;
}

}  // namespace

void ComponentRegistry::Register(const std::string& kind, Factory factory) {
  Factories()[kind] = std::move(factory);
}

bool ComponentRegistry::Has(const std::string& kind) {
  return Factories().count(kind) > 0;
}

Component* ComponentRegistry::Create(const std::string& kind, Node& node, const Props& props) {
  auto it = Factories().find(kind);
  if (it == Factories().end()) {
    Log::Error("unknown component kind: " + kind);
    return nullptr;
  }
  Component* c = it->second(node, props);
  if (!c || !props.Error().empty()) {
    Log::Error("component " + kind + " on " + node.Name() + ": " +
               (props.Error().empty() ? std::string("not created") : props.Error()));
    return nullptr;
  }
  return c;
}

Component* ComponentRegistry::Create(const std::string& kind, Node& node) {
  static const json empty = json::object();
  return Create(kind, node, Props(empty));
}

// ---- templates ----

namespace {

struct Builder {
  World& world;
  std::string label;
  std::string error;

  bool Fail(const std::string& where, const std::string& why) {
    if (error.empty()) error = where + ": " + why;
    return false;
  }

  // Only the fields present change, except z and rotation, which a full read resets.
  bool ReadRect(Node& n, const json& r, const std::string& where, bool full = true) {
    if (!r.is_object()) return Fail(where, "\"rect\" is not an object");
    Props p(r);
    RectData& d = n.rect;
    d.anchorMin = p.Vec("anchorMin", d.anchorMin);
    d.anchorMax = p.Vec("anchorMax", d.anchorMax);
    d.pivot = p.Vec("pivot", d.pivot);
    d.anchoredPosition = p.Vec("pos", d.anchoredPosition);
    d.sizeDelta = p.Vec("size", d.sizeDelta);
    d.z = p.Float("z", full ? 0 : d.z);
    auto scale = p.Floats("scale");
    if (scale.size() == 2 || scale.size() == 3)
      d.scale = {scale[0], scale[1], scale.size() == 3 ? scale[2] : 1.0f};
    else if (!scale.empty())
      p.Fail("\"scale\" needs two or three numbers");
    d.rotation.z = p.Float("rotation", full ? 0 : d.rotation.z);
    if (!p.Error().empty()) return Fail(where, p.Error());
    return true;
  }

  Node* Include(const json& j, Node* parent, const std::string& where, int depth);
  static std::string parentPathOf(const std::string& where) {
    size_t slash = where.rfind('/');
    return slash == std::string::npos ? "" : where.substr(0, slash);
  }

  // Far deeper than any view; building is recursive, so a damaged file must not nest without end.
  static constexpr int kMaxDepth = 100;

  Node* Build(const json& j, Node* parent, const std::string& parentPath, int depth = 0) {
    if (!j.is_object()) return Fail(parentPath, "a node is not an object"), nullptr;
    if (depth >= kMaxDepth) return Fail(parentPath, "nodes nest deeper than 100"), nullptr;
    if (!j.contains("name") || !j["name"].is_string())
      return Fail(parentPath, "a node has no \"name\""), nullptr;
    std::string name = j["name"].get<std::string>();
    std::string where = parentPath.empty() ? name : parentPath + "/" + name;
    if (j.contains("template")) return Include(j, parent, where, depth);
    Node* n = world.CreateNode(name, parent);
    Props p(j);
    n->SetTag(p.String("tag"));
    n->SetActive(p.Bool("active", true));
    if (!p.Error().empty()) return Fail(where, p.Error()), nullptr;
    if (j.contains("rect") && !ReadRect(*n, j["rect"], where)) return nullptr;
    if (j.contains("children")) {
      if (!j["children"].is_array()) return Fail(where, "\"children\" is not a list"), nullptr;
      for (const json& c : j["children"])
        if (!Build(c, n, where, depth + 1)) return nullptr;
    }
    if (j.contains("components")) {
      if (!j["components"].is_array()) return Fail(where, "\"components\" is not a list"), nullptr;
      for (const json& c : j["components"]) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
          return Fail(where, "a component has no \"type\""), nullptr;
        std::string kind = c["type"].get<std::string>();
        if (!ComponentRegistry::Has(kind)) return Fail(where, "unknown component kind " + kind), nullptr;
        Props cp(c);
        if (!ComponentRegistry::Create(kind, *n, cp))
          return Fail(where, "component " + kind + (cp.Error().empty() ? "" : ": " + cp.Error())), nullptr;
      }
    }
    return n;
  }
};

std::shared_ptr<const json> LoadTemplate(const std::string& path);

// A node entry naming another template ("template": "Prefabs/Game/GameItem") builds that
// template in its place: the entry's name, and its tag, active flag and rect when given, replace
// the included root's. Nesting counts towards the depth limit, so a template that includes
// itself fails like one nested too deep.
Node* Builder::Include(const json& j, Node* parent, const std::string& where, int depth) {
  if (!j["template"].is_string()) return Fail(where, "\"template\" is not a path"), nullptr;
  if (j.contains("children") || j.contains("components"))
    return Fail(where, "an included template takes no children or components"), nullptr;
  std::string path = j["template"].get<std::string>();
  auto doc = LoadTemplate(path);
  if (!doc) return Fail(where, "included template " + path + " is missing or malformed"), nullptr;
  Node* n = Build(*doc, parent, parentPathOf(where), depth + 1);
  if (!n) return nullptr;
  n->SetName(j["name"].get<std::string>());
  Props p(j);
  if (p.Has("tag")) n->SetTag(p.String("tag"));
  if (p.Has("active")) n->SetActive(p.Bool("active", true));
  if (!p.Error().empty()) return Fail(where, p.Error()), nullptr;
  if (j.contains("rect") && !ReadRect(*n, j["rect"], where, false)) return nullptr;
  return n;
}

struct TemplateCache {
  int generation = -1;
  std::map<std::string, std::shared_ptr<const json>> parsed;  // nullptr: a remembered miss
};

std::shared_ptr<const json> LoadTemplate(const std::string& path) {
  static TemplateCache cache;
  if (cache.generation != Resources::CacheGeneration()) {
    cache.parsed.clear();
    cache.generation = Resources::CacheGeneration();
  }
  auto it = cache.parsed.find(path);
  if (it != cache.parsed.end()) return it->second;
  std::shared_ptr<const json> doc;
  std::string file = Resources::FindFile(path, ResourceKind::Template);
  if (file.empty()) {
    Log::Error("view template not found: " + path);
  } else if (const std::string* text = Resources::Text(path)) {
    json j = json::parse(*text, nullptr, false);
    if (j.is_discarded())
      Log::Error("view template is not valid JSON: " + path);
    else
      doc = std::make_shared<const json>(std::move(j));
  }
  cache.parsed.emplace(path, doc);
  return doc;
}

Node* BuildFrom(World& world, const json& doc, Node* parent, const std::string& label) {
  Builder b{world, label, {}};
  world.BeginBuild();
  size_t before = parent ? parent->ChildCount() : world.RootCount();
  Node* root = b.Build(doc, parent, "");
  if (!root) {
    // Take away whatever part of the tree was made.
    Node* partial = parent ? parent->Child(before) : world.Root(before);
    world.EndBuild(nullptr);
    world.Discard(partial);
    Log::Error("view template " + label + " is malformed: " + b.error);
    return nullptr;
  }
  world.EndBuild(root);
  return root;
}

}  // namespace

Node* ViewTemplates::Instantiate(World& world, const std::string& path, Node* parent) {
  auto doc = LoadTemplate(path);
  if (!doc) return nullptr;
  return BuildFrom(world, *doc, parent, path);
}

Node* ViewTemplates::InstantiateJson(World& world, const std::string& text, Node* parent,
                                     const std::string& label) {
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    Log::Error("view template is not valid JSON: " + label);
    return nullptr;
  }
  return BuildFrom(world, j, parent, label);
}

bool ViewTemplates::Exists(const std::string& path) {
  return LoadTemplate(path) != nullptr;
}

}  // namespace eng
