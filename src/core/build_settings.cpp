// Reads Config/BuildSettings once per run; environment variables win over the file.
#include "core/build_settings.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/log.h"
#include "engine/resources.h"

namespace qm {

namespace {
std::optional<nlohmann::json>& Loaded() {
  static std::optional<nlohmann::json> j;
  return j;
}

const nlohmann::json& File() {
  auto& j = Loaded();
  if (!j) {
    j = nlohmann::json::object();
    if (auto text = eng::Resources::LoadText("Config/BuildSettings")) {
      auto parsed = nlohmann::json::parse(*text, nullptr, false);
      if (parsed.is_object()) {
        j = std::move(parsed);
      } else {
        eng::Log::Error("BuildSettings is not a JSON object");
      }
    } else {
      eng::Log::Warning("BuildSettings missing");
    }
  }
  return *j;
}

const nlohmann::json* At(const std::string& key) {
  const nlohmann::json* node = &File();
  size_t start = 0;
  while (true) {
    size_t dot = key.find('.', start);
    std::string part = key.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (!node->is_object() || !node->contains(part)) return nullptr;
    node = &(*node)[part];
    if (dot == std::string::npos) return node;
    start = dot + 1;
  }
}

const char* Env(const char* name) {
  const char* v = name ? std::getenv(name) : nullptr;
  return v && *v ? v : nullptr;
}
}  // namespace

std::string BuildSettings::GetString(const std::string& key, const char* envName, const std::string& def) {
  if (const char* v = Env(envName)) return v;
  const nlohmann::json* node = At(key);
  if (node && node->is_string()) return node->get<std::string>();
  eng::Log::Warning("build setting missing: " + key);
  return def;
}

bool BuildSettings::GetBool(const std::string& key, const char* envName, bool def) {
  if (const char* v = Env(envName)) {
    std::string s = v;
    if (s == "1" || s == "true") return true;
    if (s == "0" || s == "false") return false;
    eng::Log::Warning("build setting not a bool: " + key);
    return def;
  }
  const nlohmann::json* node = At(key);
  if (node && node->is_boolean()) return node->get<bool>();
  eng::Log::Warning("build setting missing: " + key);
  return def;
}

void BuildSettings::Reload() {
  Loaded().reset();
}

}  // namespace qm
