// File lookup for the resource store.
#include "engine/resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace eng {
namespace {

std::string& RootDir() {
  static std::string root = "assets";
  return root;
}

const std::initializer_list<const char*>& Extensions(ResourceKind kind) {
  static const std::initializer_list<const char*> text = {".json", ".txt"};
  static const std::initializer_list<const char*> sprite = {".png", ".jpg"};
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

void Resources::SetRoot(const std::string& dir) { RootDir() = dir; }
const std::string& Resources::Root() { return RootDir(); }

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
