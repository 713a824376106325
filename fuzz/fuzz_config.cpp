// Fuzzes the configuration: the input is split at lines "%%" into ConfigIndex, Common,
// LevelConfig and Gallery (a missing part is a missing file); loading, every typed lookup and the
// designers' check must answer without crashing.
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources.h"
#include "fuzz_support.h"
#include "game/config.h"
#include "game/config_check.h"

namespace {

std::vector<std::string> Split(std::string_view text) {
  std::vector<std::string> parts;
  constexpr std::string_view kSep = "\n%%\n";
  while (parts.size() < 3) {
    size_t at = text.find(kSep);
    if (at == std::string_view::npos) break;
    parts.emplace_back(text.substr(0, at));
    text.remove_prefix(at + kSep.size());
  }
  parts.emplace_back(text);
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qmfuzz::QuietLog();
  qmfuzz::ClearScratch();
  const std::string root = qmfuzz::ScratchDir() + "/assets";
  const char* files[] = {"Config/Index/ConfigIndex.json", "Config/Common.json", "Config/LevelConfig.json",
                         "Config/Gallery.json"};
  std::vector<std::string> parts = Split(std::string_view(reinterpret_cast<const char*>(data), size));
  for (size_t k = 0; k < parts.size(); ++k) qmfuzz::WriteText(root + "/" + files[k], parts[k]);

  eng::Resources::SetRoot(root);
  qm::Config::Reset();
  qm::Config& config = qm::Config::Instance();
  config.Init();

  for (int level : {0, 1, 502, 503, 100000, -5, 2147483647, -2147483647 - 1})
    (void)config.GetLevelConfigByLevel(level);
  for (const qm::LevelConfig& c : config.GetLevelConfig()) (void)config.GetLevelSizeConfigById(c.size);
  for (const char* id : {"1", "2", "3", "4", "", "nope"}) (void)config.GetLevelSizeConfigById(id);
  (void)config.GetLevelSizeConfig();
  std::vector<int> ids;
  for (const qm::GalleryData& g : config.GetGalleryData()) ids.push_back(g.id);
  (void)config.GetGalleryDataByIds(ids);
  (void)config.GetGalleryDataByIds({1, 2, 3, -1, 0});
  (void)config.GetLuckyRewards();
  (void)config.commonNode();
  (void)config.GetConfig("Common");
  (void)config.GetConfig("NotThere");
  for (int n : {0, 1, 15, 16, 502, 503, 600})
    for (int level : {-5, 0, 1, 15, 16, 502, 503, 100000, 2147483647})
      if (int k = qm::Config::LevelIndex(level, n); k < -1 || k >= (n == 0 ? 1 : n))
        qmfuzz::Fail("LevelIndex outside the table");

  std::ostringstream report;
  int verdict = qm::CheckConfig(root, report);
  if (verdict != 0 && verdict != 1) qmfuzz::Fail("CheckConfig gave neither 0 nor 1");
  if ((verdict == 0) != report.str().empty()) qmfuzz::Fail("CheckConfig's verdict disagrees with its report");
  return 0;
}
