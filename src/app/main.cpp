// Quillmar entry point: parses the command line and starts the engine with the chosen back end.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "demo.h"
#include "engine/driver.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/null_platform.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/script.h"

namespace {

#ifndef QM_DEFAULT_ASSETS
#define QM_DEFAULT_ASSETS "assets"
#endif

const char* kUsage =
    "usage: quillmar [options]\n"
    "  --headless         run without a window (null drawing, silent audio)\n"
    "  --script FILE      run a test script, exit non-zero at the first failed expectation\n"
    "  --data-dir DIR     folder of the preference file (default $XDG_DATA_HOME/quillmar\n"
    "                     or ~/.local/share/quillmar)\n"
    "  --assets DIR       the resource store (default: the source tree's assets, else ./assets)\n"
    "  --seed N           seed the shared random source (default: from the device)\n"
    "  --version          print the version and exit\n"
    "  --help             print this and exit\n";

struct Options {
  bool headless = false;
  std::string script, dataDir, assets;
  bool seeded = false;
  unsigned long long seed = 0;
};

std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/quillmar";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/quillmar";
  return ".quillmar";
}

std::string DefaultAssets() {
  std::error_code ec;
  if (std::filesystem::is_directory(QM_DEFAULT_ASSETS, ec)) return QM_DEFAULT_ASSETS;
  return "assets";
}

// 0 to run, otherwise the exit code (+1: 0 means "print and exit 0").
int Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "quillmar: %s needs a value\n%s", a.c_str(), kUsage);
        return false;
      }
      out = argv[++i];
      return true;
    };
    if (a == "--version") {
      std::printf("Quillmar %s\n", QM_VERSION);
      return 1;
    } else if (a == "--help" || a == "-h") {
      std::printf("%s", kUsage);
      return 1;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--script") {
      if (!value(o.script)) return 3;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return 3;
    } else if (a == "--assets") {
      if (!value(o.assets)) return 3;
    } else if (a == "--seed") {
      std::string s;
      if (!value(s)) return 3;
      char* end = nullptr;
      o.seed = std::strtoull(s.c_str(), &end, 10);
      if (s.empty() || *end || s[0] == '-') {
        std::fprintf(stderr, "quillmar: --seed needs a whole number, not \"%s\"\n", s.c_str());
        return 3;
      }
      o.seeded = true;
    } else {
      std::fprintf(stderr, "quillmar: unknown option %s\n%s", a.c_str(), kUsage);
      return 3;
    }
  }
  return 0;
}

// Runs the game on a platform without a real-time loop: the script when there is one,
// otherwise a second of frames. Returns the exit code.
int RunHeadless(eng::Platform& platform, const std::string& script, const eng::LogCapture& log) {
  eng::Engine engine(platform);
  qm::RegisterDemoScene(engine.GetWorld());
  engine.GetWorld().LoadScene("Demo");
  eng::Driver driver(engine);
  driver.Frames(1);  // builds the first scene
  if (script.empty()) {
    driver.Seconds(1.0);  // a second of frames: enough to see that start-up is sound
    return 0;
  }
  eng::ScriptRunner runner(driver, log);
  eng::ScriptResult r = runner.RunFile(script);
  if (!r.ok) {
    std::fprintf(stderr, "FAILED %s\n", r.message.c_str());
    return 1;
  }
  std::printf("%s: %d commands passed\n", script.c_str(), r.commands);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (int code = Parse(argc, argv, opt)) return code - 1;

  // Keeps everything said from the start, for expect-log; the console still shows it.
  eng::LogCapture log(false);

  eng::Resources::SetRoot(opt.assets.empty() ? DefaultAssets() : opt.assets);
  if (opt.seeded)
    eng::Random::SeedShared(opt.seed);
  else
    eng::Random::SeedSharedFromDevice();

  std::string dataDir = opt.dataDir.empty() ? DefaultDataDir() : opt.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) eng::Log::Warning("cannot create the data folder " + dataDir + ": " + ec.message());
  eng::PrefStore::Shared().Open((std::filesystem::path(dataDir) / "prefs.json").string());

  if (!opt.headless)
    std::fprintf(stderr, "quillmar: the window arrives with the SDL back end; running headless for now\n");

  eng::NullPlatform platform;
  int code = RunHeadless(platform, opt.script, log);
  eng::PrefStore::Shared().Flush();
  return code;
}
