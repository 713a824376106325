// Builds every view in every language at every size and measures its labels with SDL_ttf.
#include "text_fit_check.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "app_setup.h"
#include "core/message_center.h"
#include "data/gallery_model.h"
#include "data/save_model.h"
#include "engine/driver.h"
#include "engine/engine.h"
#include "engine/null_platform.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/sdl/sdl_platform.h"
#include "engine/text_fit.h"
#include "game/config.h"
#include "ui/form_gallery.h"

namespace qm {
namespace {

// Every view template of the resource store by its path ("Prefabs/Menu/MainUI"), sorted.
std::vector<std::string> TemplatePaths() {
  namespace fs = std::filesystem;
  std::vector<std::string> paths;
  fs::path root = fs::path(eng::Resources::Root()) / "Prefabs";
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".json") continue;
    fs::path rel = it->path().lexically_relative(eng::Resources::Root());
    rel.replace_extension();
    paths.push_back(rel.generic_string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Every node goes, so components that registered themselves somewhere (singletons) hear of it.
void DestroyAll(eng::World& world) {
  while (world.RootCount() > 0) {
    size_t before = world.RootCount();
    world.DestroyImmediate(world.Root(before - 1));
    if (world.RootCount() == before) break;
  }
}

// What one view left in the game's shared state is forgotten before the next is built.
void ForgetRun() {
  MessageCenter::RemoveAllMsgListener();
  SaveModel::Reset();
  GalleryModel::Reset();
  Config::Reset();
  eng::PrefStore::ResetShared();
}

std::string SizeName(eng::Vec2 s) {
  return std::to_string(static_cast<int>(s.x)) + "x" + std::to_string(static_cast<int>(s.y));
}

}  // namespace

int CheckTextFit(const TextFitRun& run, std::ostream& out) {
  // The fonts are measured by the SDL back end the players' windows use; the views themselves
  // run on the null platform, whose frames cost nothing.
  std::unique_ptr<eng::OffscreenPlatform> fonts = eng::CreateOffscreenPlatform(64, 64);
  if (!fonts) {
    out << "text fit: the fonts cannot be measured (no SDL offscreen drawing)\n";
    return -1;
  }
  std::vector<std::string> names;
  int faults = 0, views = 0;
  std::optional<std::string> hadServer;
  if (const char* url = std::getenv("QM_PAY_REAL_URL")) hadServer = url;
  // One line for each fault, even when several views show the same label.
  std::set<std::tuple<std::string, std::string, std::string, std::string>> said;
  for (Language language : run.languages) {
    InstallDeviceServices(language);
    for (eng::Vec2 size : run.sizes) {
      std::string where = " [" + std::string(LanguageCode(language)) + " " + SizeName(size) + "] ";
      if (names.empty()) {
        // Samples register as the scenes are; a first, unused engine registers them all.
        eng::NullPlatform probe(size);
        eng::Engine engine(probe);
        StartScene(engine, "Demo", "");
        DestroyAll(engine.GetWorld());
        names = TemplatePaths();
        for (const std::string& sample : FormGallery::SampleNames()) names.push_back(sample);
      }
      for (size_t pass = 0; pass < 2 * names.size(); ++pass) {
        const std::string& name = names[pass % names.size()];
        // Every view as a game without a payment server shows it, then with one (a placeholder
        // address no request is made to): the web shop's buttons show only then.
        if (pass == 0) unsetenv("QM_PAY_REAL_URL");
        if (pass == names.size()) setenv("QM_PAY_REAL_URL", "https://payments.invalid", 1);
        ForgetRun();
        eng::Random::SeedShared(7);
        eng::NullPlatform platform(size);
        eng::Engine engine(platform);
        eng::Driver driver(engine);
        StartScene(engine, "", name);
        driver.Frames(2);
        if (!FormGallery::LastOpened()) {
          out << name << where << "the form gallery could not open it\n";
          ++faults;
          DestroyAll(engine.GetWorld());
          continue;
        }
        driver.Seconds(1.0);  // pop-ups grow in; what a player reads is the settled screen
        ++views;
        for (const eng::TextFault& f : eng::CheckTextFit(engine.GetWorld(), size, fonts->GetRenderer())) {
          std::string path = f.node ? f.node->Path() : "?";
          if (!said.insert({where, path, f.text, f.what}).second) continue;
          out << name << where << path << ": \"" << f.text << "\" " << f.what << "\n";
          ++faults;
        }
        DestroyAll(engine.GetWorld());
      }
    }
  }
  if (hadServer)
    setenv("QM_PAY_REAL_URL", hadServer->c_str(), 1);
  else
    unsetenv("QM_PAY_REAL_URL");
  ForgetRun();
  out << "text fit: " << views << " views in " << run.languages.size() << " languages and "
      << run.sizes.size() << " sizes: " << (faults ? std::to_string(faults) + " faults (above)" : "no faults")
      << "\n";
  return faults;
}

}  // namespace qm
