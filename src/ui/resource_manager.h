// Resources by path through one cache, and the two path indexes that turn short view and
// picture names into resource paths.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json_extention.h"
#include "core/singleton.h"
#include "engine/node.h"
#include "engine/resources.h"

namespace qm {

// Where a kind name is looked up; the first module that knows the name wins.
enum class ResourceModule { EngineCore, EngineUI, Game };

// A kind the loader can load: a text, a picture, a sound, a view template, or a component kind,
// which loads the template whose top node carries that component.
struct ResourceKindInfo {
  std::string name;
  ResourceModule module;
  eng::ResourceKind storeKind;
};

class iResourceManager {
 public:
  static constexpr const char* RES_FOLDER = "Resources";
  // Kind names of the engine's core module.
  static constexpr const char* kText = "TextAsset";
  static constexpr const char* kSprite = "Sprite";
  static constexpr const char* kAudio = "AudioClip";
  static constexpr const char* kTemplate = "GameObject";

  struct Resource {
    std::string kind;  // the kind it was loaded as
    std::string path;
    const std::string* text = nullptr;  // TextAsset
    eng::Sprite sprite;                 // Sprite
  };
  using Ref = std::shared_ptr<const Resource>;

  // The resource at path as the kind, or nullptr: from the cache, else loaded once and cached
  // (a miss is cached too). A path is always loaded as the kind it was first loaded as.
  static Ref Load(const std::string& path, const std::string& kind);
  static Ref LoadFromResource(const std::string& path, const std::string& kind);
  // nullptr and the error "Can not find type:" for a name no module has.
  static const ResourceKindInfo* GetAssemblyType(const std::string& kind);
  // A picture by its name through the sprite index; one the index lacks comes from
  // "Images/" + name, outside the cache.
  static std::optional<eng::Sprite> LoadSprite(const std::string& name);

  // Shortcuts: a text resource's contents, and a view template loaded through the cache and
  // built under parent (nullptr: at top level).
  static const std::string* LoadText(const std::string& path);
  static eng::Node* Instantiate(const std::string& path, eng::Node* parent = nullptr);

  static const std::vector<ResourceModule>& AssumblyList();
  static size_t CacheSize();
  // Forgets the cache (tests start from a clean one).
  static void Reset();

 private:
  static std::map<std::string, Ref>& resourceCache();
};

class IndexManager : public Singleton<IndexManager> {
 public:
  IndexManager();
  ~IndexManager();
  // The template path of a view name; a name with "/" or "\" is already a path. A missing
  // name is logged and gives "".
  std::string getPrefabPath(const std::string& name) const;
  // The picture path of a name; a missing one gives "", logged only with require.
  std::string getSpritePath(const std::string& name, bool require = true) const;

 private:
  std::unique_ptr<JsonNode> _prefabIndexes, _spriteIndexes;
};

}  // namespace qm
