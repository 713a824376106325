// The resource store: the assets/ folder, addressed by slash paths without extension
// ("Config/Index/ConfigIndex", "Images/img_fruit_3"). The kind of resource chooses the file
// extension. Paths are confined to the store: "..", absolute paths and backslashes are refused.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/render.h"

namespace eng {

enum class ResourceKind { Text, Sprite, Audio, Template, Font };

// A loaded picture: its resource path (what draw commands name) and its size in pixels.
struct Sprite {
  std::string path;
  Vec2 size;
};

class Resources {
 public:
  static void SetRoot(const std::string& dir);
  static const std::string& Root();
  // The file that backs a resource path for a kind, or "" when none exists or the path is unsafe.
  static std::string FindFile(const std::string& path, ResourceKind kind);
  // Text resource (.json, then .txt); nullopt when missing. Nothing is logged for a miss.
  static std::optional<std::string> LoadText(const std::string& path);
  // True for a path that stays inside the store.
  static bool IsSafePath(const std::string& path);

  // The cache: every resource is looked up once per run; a miss is remembered as a miss.
  // Text, cached (nullptr when missing).
  static const std::string* Text(const std::string& path);
  // A sprite with its size measured by the renderer (nullopt, and a warning the first time,
  // when missing).
  static std::optional<Sprite> LoadSprite(const std::string& path);
  // The resource path of an audio clip that exists (nullopt when missing).
  static std::optional<std::string> LoadAudioClip(const std::string& path);
  // The renderer that measures sprites; without one sizes read as 0.
  static void SetRenderer(Renderer* renderer);
  // Forgets everything loaded (also done by SetRoot). Template caches listen to this.
  static void ClearCache();
  static int CacheGeneration();
};

}  // namespace eng
