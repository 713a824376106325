// The resource cache over the engine's store, the kind lookup by name and the path indexes.
#include "ui/resource_manager.h"

#include <nlohmann/json.hpp>

#include "engine/components.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/templates.h"
#include "ui/ui_type.h"

namespace qm {

namespace {

bool IsEngineUiKind(const std::string& name) {
  static const char* const kinds[] = {"Image",  "Text",       "Button",     "Canvas", "CanvasGroup",
                                      "Camera", "InputField", "ScrollView", "Mask",   "Animator"};
  for (const char* k : kinds)
    if (name == k) return true;
  return false;
}

// Each module's answer for a kind name, or nullopt when it has no kind of that name.
std::optional<ResourceKindInfo> Ask(ResourceModule module, const std::string& name) {
  switch (module) {
    case ResourceModule::EngineCore:
      if (name == iResourceManager::kText) return ResourceKindInfo{name, module, eng::ResourceKind::Text};
      if (name == iResourceManager::kSprite) return ResourceKindInfo{name, module, eng::ResourceKind::Sprite};
      if (name == iResourceManager::kAudio) return ResourceKindInfo{name, module, eng::ResourceKind::Audio};
      if (name == iResourceManager::kTemplate)
        return ResourceKindInfo{name, module, eng::ResourceKind::Template};
      return std::nullopt;
    case ResourceModule::EngineUI:
      if (IsEngineUiKind(name)) return ResourceKindInfo{name, module, eng::ResourceKind::Template};
      return std::nullopt;
    case ResourceModule::Game:
      if (!IsEngineUiKind(name) && eng::ComponentRegistry::Has(name))
        return ResourceKindInfo{name, module, eng::ResourceKind::Template};
      return std::nullopt;
  }
  return std::nullopt;
}

// Loads from the store; nullptr for nothing there.
iResourceManager::Ref LoadFromStore(const std::string& path, const ResourceKindInfo& kind) {
  auto r = std::make_shared<iResourceManager::Resource>();
  r->kind = kind.name;
  r->path = path;
  switch (kind.storeKind) {
    case eng::ResourceKind::Text:
      r->text = eng::Resources::Text(path);
      if (!r->text) return nullptr;
      break;
    case eng::ResourceKind::Sprite: {
      if (eng::Resources::FindFile(path, eng::ResourceKind::Sprite).empty()) return nullptr;
      auto s = eng::Resources::LoadSprite(path);
      if (!s) return nullptr;
      r->sprite = *s;
      break;
    }
    case eng::ResourceKind::Audio:
      if (!eng::Resources::LoadAudioClip(path)) return nullptr;
      break;
    case eng::ResourceKind::Template:
    case eng::ResourceKind::Font:
      if (eng::Resources::FindFile(path, eng::ResourceKind::Template).empty()) return nullptr;
      break;
  }
  return r;
}

}  // namespace

// Follows the engine's store: when it forgets what it loaded (a new resource root), so do we,
// since cached texts point into it.
std::map<std::string, iResourceManager::Ref>& iResourceManager::resourceCache() {
  static std::map<std::string, Ref> cache;
  static int generation = eng::Resources::CacheGeneration();
  if (generation != eng::Resources::CacheGeneration()) {
    cache.clear();
    generation = eng::Resources::CacheGeneration();
  }
  return cache;
}

const std::vector<ResourceModule>& iResourceManager::AssumblyList() {
  static const std::vector<ResourceModule> modules = {ResourceModule::EngineCore, ResourceModule::EngineUI,
                                                      ResourceModule::Game};
  return modules;
}

const ResourceKindInfo* iResourceManager::GetAssemblyType(const std::string& kind) {
  static std::map<std::string, ResourceKindInfo> known;
  auto it = known.find(kind);
  if (it != known.end()) return &it->second;
  for (ResourceModule m : AssumblyList())
    if (auto info = Ask(m, kind)) return &known.emplace(kind, *info).first->second;
  return nullptr;
}

iResourceManager::Ref iResourceManager::LoadFromResource(const std::string& path, const std::string& kind) {
  const ResourceKindInfo* info = GetAssemblyType(kind);
  if (!info) {
    eng::Log::Error("Can not find type:" + kind);
    return nullptr;
  }
  auto& cache = resourceCache();
  auto it = cache.find(path);
  if (it == cache.end()) it = cache.emplace(path, LoadFromStore(path, *info)).first;
  return it->second;
}

iResourceManager::Ref iResourceManager::Load(const std::string& path, const std::string& kind) {
  auto& cache = resourceCache();
  auto it = cache.find(path);
  Ref r = it != cache.end() ? it->second : LoadFromResource(path, kind);
  if (!r || r->kind != kind) return nullptr;
  return r;
}

const std::string* iResourceManager::LoadText(const std::string& path) {
  Ref r = Load(path, kText);
  return r ? r->text : nullptr;
}

eng::Node* iResourceManager::Instantiate(const std::string& path, eng::Node* parent) {
  // A template first loaded as a component kind is still a template.
  auto& cache = resourceCache();
  auto it = cache.find(path);
  Ref r = it != cache.end() ? it->second : Load(path, kTemplate);
  if (r) {
    const ResourceKindInfo* info = GetAssemblyType(r->kind);
    if (!info || info->storeKind != eng::ResourceKind::Template) r = nullptr;
  }
  eng::Engine* engine = eng::Engine::Current();
  if (!r || !engine) return nullptr;
  return eng::ViewTemplates::Instantiate(engine->GetWorld(), path, parent);
}

std::optional<eng::Sprite> iResourceManager::LoadSprite(const std::string& name) {
  if (name.empty()) {
    eng::Log::Warning("cant find sprite:");
    return std::nullopt;
  }
  std::string path = IndexManager::Instance().getSpritePath(name, false);
  if (path.empty()) {
    std::string direct = "Images/" + name;
    if (eng::Resources::FindFile(direct, eng::ResourceKind::Sprite).empty()) return std::nullopt;
    return eng::Resources::LoadSprite(direct);
  }
  Ref r = Load(path, kSprite);
  if (!r) return std::nullopt;
  return r->sprite;
}

size_t iResourceManager::CacheSize() {
  return resourceCache().size();
}

void iResourceManager::Reset() {
  resourceCache().clear();
}

// ---- IndexManager ----

namespace {
std::unique_ptr<JsonNode> ReadIndex(const char* path) {
  const std::string* text = iResourceManager::LoadText(path);
  if (!text) {
    eng::Log::Error(std::string("path index missing: ") + path);
    return std::make_unique<JsonNode>(JsonNode::object());
  }
  auto parsed = JsonExtention::Parse(*text);
  if (!parsed || !parsed->is_object()) {
    eng::Log::Error(std::string("path index is not a JSON object: ") + path);
    return std::make_unique<JsonNode>(JsonNode::object());
  }
  return std::make_unique<JsonNode>(std::move(*parsed));
}

bool IsPath(const std::string& name) {
  return name.find('/') != std::string::npos || name.find('\\') != std::string::npos;
}
}  // namespace

IndexManager::IndexManager() : _spriteIndexes(ReadIndex(SysDefine::SYS_PATH_SpriteConfigJson)) {
  _prefabIndexes = ReadIndex(SysDefine::SYS_PATH_UIFormConfigJson);
}

IndexManager::~IndexManager() = default;

// An empty name would address the whole index (an empty key is the node itself): it names nothing.
std::string IndexManager::getPrefabPath(const std::string& name) const {
  if (IsPath(name)) return name;
  if (name.empty()) return "";
  return JsonExtention::GetString(_prefabIndexes.get(), name, true, "");
}

std::string IndexManager::getSpritePath(const std::string& name, bool require) const {
  if (IsPath(name)) return name;
  if (name.empty()) return "";
  return JsonExtention::GetString(_spriteIndexes.get(), name, require, "");
}

}  // namespace qm
