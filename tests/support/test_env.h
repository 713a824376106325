// Paths the tests share: the source tree, the shipped assets and fresh scratch folders.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qmtest {

std::filesystem::path SourceDir();
std::filesystem::path AssetsDir();
// A new empty folder under the system temp folder, removed when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);
// A mono 16-bit sine-wave WAV (peak 12000), so audio back ends know its length and have signal.
void WriteSineWav(const std::filesystem::path& file, double seconds, int rate = 44100, double hz = 440);
void WriteFile(const std::filesystem::path& path, const std::string& text);
// The process ids of this process's children that have ended and not been reaped.
std::vector<int> ZombieChildren();

}  // namespace qmtest
