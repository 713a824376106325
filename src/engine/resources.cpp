// File lookup for the resource store.
#include "engine/resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log.h"

namespace eng {
namespace {

std::string& RootDir() {
  static std::string root = "assets";
  return root;
}

const std::initializer_list<const char*>& Extensions(ResourceKind kind) {
  static const std::initializer_list<const char*> text = {".json", ".txt"};
  // WebP: the lossless copy of a picture that an install ships.
  static const std::initializer_list<const char*> sprite = {".png", ".webp", ".jpg"};
  static const std::initializer_list<const char*> audio = {".ogg", ".wav"};
  static const std::initializer_list<const char*> tmpl = {".json"};
  static const std::initializer_list<const char*> font = {".ttf", ".otf"};
  switch (kind) {
    case ResourceKind::Text:
      return text;
    case ResourceKind::Sprite:
      return sprite;
    case ResourceKind::Audio:
      return audio;
    case ResourceKind::Template:
      return tmpl;
    case ResourceKind::Font:
      return font;
  }
  return text;
}

}  // namespace

void Resources::SetRoot(const std::string& dir) {
  RootDir() = dir;
  ClearCache();
}
const std::string& Resources::Root() {
  return RootDir();
}

bool Resources::IsSafePath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
  if (path.find('\0') != std::string::npos) return false;
  std::istringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '/'))
    if (part == "..") return false;
  return true;
}

std::string Resources::FindFile(const std::string& path, ResourceKind kind) {
  if (!IsSafePath(path)) return "";
  for (const char* ext : Extensions(kind)) {
    std::filesystem::path file = std::filesystem::path(RootDir()) / (path + ext);
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) return file.string();
  }
  return "";
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
  std::string file = FindFile(path, ResourceKind::Text);
  if (file.empty()) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace eng

// ---- the cache ----
namespace eng {
namespace {

struct Cache {
  std::map<std::string, std::optional<std::string>> texts;
  std::map<std::string, std::optional<Sprite>> sprites;
  std::map<std::string, std::optional<std::string>> clips;
  Renderer* renderer = nullptr;
  int generation = 0;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

}  // namespace

const std::string* Resources::Text(const std::string& path) {
  auto& texts = TheCache().texts;
  auto it = texts.find(path);
  if (it == texts.end()) it = texts.emplace(path, LoadText(path)).first;
  return it->second ? &*it->second : nullptr;
}

std::optional<Sprite> Resources::LoadSprite(const std::string& path) {
  auto& sprites = TheCache().sprites;
  auto it = sprites.find(path);
  if (it == sprites.end()) {
    std::optional<Sprite> sprite;
    if (!FindFile(path, ResourceKind::Sprite).empty()) {
      Renderer* r = TheCache().renderer;
      sprite = Sprite{path, r ? r->SpriteSize(path) : Vec2{}};
    } else {
      // Once per run: the miss is cached, and the renderer draws a placeholder.
      Log::Warning("sprite not found: " + path);
    }
    it = sprites.emplace(path, sprite).first;
  }
  return it->second;
}

std::optional<std::string> Resources::LoadAudioClip(const std::string& path) {
  auto& clips = TheCache().clips;
  auto it = clips.find(path);
  if (it == clips.end()) {
    std::optional<std::string> clip;
    if (!FindFile(path, ResourceKind::Audio).empty()) clip = path;
    it = clips.emplace(path, clip).first;
  }
  return it->second;
}

void Resources::SetRenderer(Renderer* renderer) {
  TheCache().renderer = renderer;
  TheCache().sprites.clear();
}

void Resources::ClearCache() {
  Cache& c = TheCache();
  c.texts.clear();
  c.sprites.clear();
  c.clips.clear();
  ++c.generation;
}

int Resources::CacheGeneration() {
  return TheCache().generation;
}

}  // namespace eng
