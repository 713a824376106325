// The resource store: the assets/ folder, addressed by slash paths without extension
// ("Config/Index/ConfigIndex", "Images/img_fruit_3"). The kind of resource chooses the file
// extension. Paths are confined to the store: "..", absolute paths and backslashes are refused.
#pragma once

#include <optional>
#include <string>

namespace eng {

enum class ResourceKind { Text, Sprite, Audio, Template, Font };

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
};

}  // namespace eng
