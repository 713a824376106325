// View templates: JSON node trees under assets/Prefabs/ built through a registry of component
// kinds, so the game's own components can stand in templates beside the engine's.
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/node.h"

namespace eng {

// The fields of one component entry in a template. A field of the wrong type is an error
// that makes the whole template fail; a missing one gives the default.
class Props {
 public:
  explicit Props(const nlohmann::json& j) : j_(&j) {}
  bool Has(const char* key) const;
  float Float(const char* key, float def) const;
  int Int(const char* key, int def) const;
  bool Bool(const char* key, bool def) const;
  std::string String(const char* key, const std::string& def = "") const;
  Vec2 Vec(const char* key, Vec2 def) const;
  Color Colour(const char* key, Color def) const;
  std::vector<float> Floats(const char* key) const;
  // Integer-valued members of an object field ("parameters": {"state": 2}).
  std::vector<std::pair<std::string, int>> IntMap(const char* key) const;
  // Marks the entry as malformed.
  void Fail(const std::string& why) const;
  const std::string& Error() const { return error_; }

 private:
  const nlohmann::json* j_;
  mutable std::string error_;
};

class ComponentRegistry {
 public:
  // Adds the component to the node from its template fields; nullptr (or Props::Fail) on error.
  // Children are built before the components, so a factory may look them up.
  using Factory = std::function<Component*(Node&, const Props&)>;
  static void Register(const std::string& kind, Factory factory);
  static bool Has(const std::string& kind);
  // nullptr (logged) for an unknown kind or malformed fields.
  static Component* Create(const std::string& kind, Node& node, const Props& props);
  // The same with every field at its default.
  static Component* Create(const std::string& kind, Node& node);
};

class ViewTemplates {
 public:
  // Builds the template at a resource path ("Prefabs/Demo/DemoUI") under parent (nullptr: a
  // root). A missing or malformed template, or an unknown component kind, is logged and gives
  // nullptr; nothing of a failed build is left behind. Each file is parsed once per run.
  static Node* Instantiate(World& world, const std::string& path, Node* parent = nullptr);
  // The same from JSON text; label names it in log lines.
  static Node* InstantiateJson(World& world, const std::string& json, Node* parent = nullptr,
                               const std::string& label = "template");
  static bool Exists(const std::string& path);
};

}  // namespace eng
