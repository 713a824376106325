// Quillmar entry point: parses the command line and starts the engine with the chosen back end.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_setup.h"
#include "engine/driver.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/null_platform.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/script.h"
#include "engine/sdl/frame_loop.h"
#include "engine/sdl/sdl_platform.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/web_loop.h"
#include "engine/web/web_page.h"
#include "engine/web/web_storage.h"
#endif
#include "game/config_check.h"
#include "game/font_check.h"
#include "platform/desktop_store.h"
#include "platform/device.h"
#include "platform/fakes.h"
#include "platform/system_services.h"
#include "platform/table_localization.h"
#include "screens/level/autoplay.h"
#include "screens/menu/focus_pause.h"
#include "screens/menu/shortcut_keys.h"
#include "text_fit_check.h"
#include "ui/form_gallery.h"

namespace {

#ifndef QM_DEFAULT_ASSETS
#define QM_DEFAULT_ASSETS "assets"
#endif

const char* kUsage =
    "usage: quillmar [options]\n"
    "  --headless         run without a window (null drawing, silent audio; drawing offscreen\n"
    "                     when a screenshot is wanted)\n"
    "  --script FILE      run a test script, exit non-zero at the first failed expectation\n"
    "  --screenshot FILE  write a PNG of the screen after start-up (or after the script)\n"
    "  --data-dir DIR     folder of the preference file (default $XDG_DATA_HOME/quillmar\n"
    "                     or ~/.local/share/quillmar)\n"
    "  --assets DIR       the resource store (default: ../share/quillmar/assets beside the\n"
    "                     program when installed, else the source tree's, else ./assets)\n"
    "  --seed N           seed the shared random source, so the same seed and taps deal the\n"
    "                     same boards (default: from the device); the player id of a new\n"
    "                     record stays random: it is an identity, not a game value\n"
    "  --scene NAME       the first scene: Loading (default: the loading screen, then Game),\n"
    "                     Game (the game's start-up) or Demo (the engine demo)\n"
    "  --form NAME        open one form or view on the canvas (a path-index name, or a\n"
    "                     template path with \"/\"), with sample data where it has some\n"
    "  --size WxH         window size in logical pixels (default 540x960)\n"
    "  --lang en|fr|es    the language of the texts (default: from LC_ALL, LC_MESSAGES, LANG;\n"
    "                     English when they name none of the three)\n"
    "  --autoplay N       (with --headless) play N levels from the player's level through the\n"
    "                     level screen, one line each and a summary; exits 1 when one does not\n"
    "                     end, the log has an error, the tiles stop pairing or the record breaks\n"
    "  --revive yes|no    autoplay takes the revive offer (default yes)\n"
    "  --check-config     check the configuration, the view templates with their pictures and\n"
    "                     fonts, the word tables, and every shipped text against the fonts that\n"
    "                     draw it, under the assets folder, one line a fault; exits 1 when\n"
    "                     anything is wrong\n"
    "  --check-text       build every view template and form-gallery sample in each language\n"
    "                     (or --lang) at 540x960, 1080x2400 and 1280x720 (or --size) and say\n"
    "                     each label that does not fit; exits 1 when one does not\n"
    "  --version          print the version and exit\n"
    "  --help             print this and exit\n"
    "exit codes: 0 done, 1 a failed script or check, 2 no display or a bad command line,\n"
    "  3 a bad resource store or first scene, 4 a headless or script run whose progress could\n"
    "  not all be saved\n";

struct Options {
  bool headless = false;
  std::string script, dataDir, assets, screenshot;
  std::string scene = "Loading";
  std::string form;
  int width = 540, height = 960;
  bool checkConfig = false;
  bool checkText = false;
  bool sized = false;                    // --size was given
  std::optional<qm::Language> language;  // unset: from the system locale
  bool seeded = false;
  unsigned long long seed = 0;
  int autoplay = 0;
  bool revive = true;
};

std::string DefaultDataDir() {
#ifdef __EMSCRIPTEN__
  return eng::web::kDataDir;  // the page keeps it in IndexedDB
#endif
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/quillmar";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/quillmar";
  return ".quillmar";
}

// An installed program keeps its resources in ../share/quillmar/assets beside its own folder;
// a build-tree program uses the source tree's; anything else looks in the working folder.
std::string DefaultAssets(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec && argv0) exe = std::filesystem::absolute(argv0, ec);
  if (!ec && !exe.empty()) {
    std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "quillmar" / "assets";
    if (std::filesystem::is_directory(installed, ec)) return installed.lexically_normal().string();
  }
  if (std::filesystem::is_directory(QM_DEFAULT_ASSETS, ec)) return QM_DEFAULT_ASSETS;
  return "assets";
}

// The resource store must exist and hold its configuration, or every screen would be black.
bool CheckAssets(const std::string& assets) {
  std::error_code ec;
  if (!std::filesystem::is_directory(assets, ec)) {
    std::fprintf(stderr, "quillmar: the resource folder %s does not exist (see --assets)\n", assets.c_str());
    return false;
  }
  if (!std::filesystem::is_directory(std::filesystem::path(assets) / "Config", ec)) {
    std::fprintf(stderr, "quillmar: the resource folder %s holds no Config/ folder (see --assets)\n",
                 assets.c_str());
    return false;
  }
  return true;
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
    } else if (a == "--check-config") {
      o.checkConfig = true;
    } else if (a == "--check-text") {
      o.checkText = true;
    } else if (a == "--lang") {
      std::string l;
      if (!value(l)) return 3;
      o.language = l == "en" || l == "fr" || l == "es" ? qm::ParseLanguage(l) : std::nullopt;
      if (!o.language) {
        std::fprintf(stderr, "quillmar: --lang takes en, fr or es, not \"%s\"\n", l.c_str());
        return 3;
      }
    } else if (a == "--scene") {
      if (!value(o.scene)) return 3;
    } else if (a == "--form") {
      if (!value(o.form)) return 3;
    } else if (a == "--size") {
      std::string s;
      if (!value(s)) return 3;
      int w = 0, h = 0;
      char tail = 0;
      if (std::sscanf(s.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 64 || h < 64 || w > 8192 || h > 8192) {
        std::fprintf(stderr, "quillmar: --size needs WIDTHxHEIGHT between 64 and 8192, not \"%s\"\n",
                     s.c_str());
        return 3;
      }
      o.width = w;
      o.height = h;
      o.sized = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--script") {
      if (!value(o.script)) return 3;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return 3;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return 3;
    } else if (a == "--assets") {
      if (!value(o.assets)) return 3;
    } else if (a == "--autoplay") {
      std::string s;
      if (!value(s)) return 3;
      char* end = nullptr;
      long n = std::strtol(s.c_str(), &end, 10);
      if (s.empty() || *end || n < 1 || n > 1000000) {
        std::fprintf(stderr, "quillmar: --autoplay needs a number of levels from 1, not \"%s\"\n", s.c_str());
        return 3;
      }
      o.autoplay = static_cast<int>(n);
    } else if (a == "--revive") {
      std::string s;
      if (!value(s)) return 3;
      if (s != "yes" && s != "no") {
        std::fprintf(stderr, "quillmar: --revive takes yes or no, not \"%s\"\n", s.c_str());
        return 3;
      }
      o.revive = s == "yes";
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

// True when a script takes screenshots, so headless runs draw for real only when needed.
bool ScriptTakesScreenshots(const std::string& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text.find("screenshot") != std::string::npos;
}

const char* kNoDisplay =
    "quillmar: the game window needs a display, and none could be opened (%s).\n"
    "  Run without a window:     quillmar --headless [--script FILE] [--screenshot FILE]\n"
    "  Or on a virtual display:  xvfb-run -a quillmar\n";

// Runs the game on a platform without a real-time loop: the script when there is one,
// otherwise a second of frames; then the screenshot when one is wanted. Returns the exit code.
int RunHeadless(eng::Platform& platform, const Options& opt, const eng::LogCapture& log) {
  const std::string& script = opt.script;
  const std::string& screenshot = opt.screenshot;
  eng::Engine engine(platform);
  qm::PauseLevelOnFocusLoss(engine);
  qm::InstallShortcutKeys(engine);
  Options started = opt;
  if (opt.autoplay > 0) {
    started.scene = "Game";  // straight to the game, without the loading screen
    // Testers do not watch advertisements: rewarded videos end at once, watched, and no consent
    // pop-up covers the board.
    auto& ads = qm::Device::Use(std::make_unique<qm::FakeAds>());
    ads.videoAnswer = true;
    ads.consentSet = true;
  }
  if (!qm::StartScene(engine, started.scene, started.form)) return 3;
  eng::Driver driver(engine);
  driver.Frames(2);  // the first builds the scene at its end, the second draws it
  if (!opt.form.empty() && !qm::FormGallery::LastOpened()) {
    std::fprintf(stderr, "quillmar: the form gallery could not open \"%s\"\n", opt.form.c_str());
    return 1;
  }
  int code = 0;
  if (opt.autoplay > 0) {
    qm::AutoplayOptions ao;
    ao.levels = opt.autoplay;
    ao.seed = opt.seeded ? opt.seed : 1;
    ao.revive = opt.revive;
    code = qm::RunAutoplay(driver, ao, log, std::cout);
  } else if (script.empty()) {
    driver.Seconds(1.0);  // a second of frames: enough to see that start-up is sound
  } else {
    eng::ScriptRunner runner(driver, log);
    eng::ScriptResult r = runner.RunFile(script);
    if (r.ok) {
      std::printf("%s: %d commands passed\n", script.c_str(), r.commands);
    } else {
      std::fprintf(stderr, "FAILED %s\n", r.message.c_str());
      code = 1;
    }
  }
  if (!screenshot.empty() && !platform.GetRenderer().SavePng(screenshot)) code = 1;
  return code;
}

// The game in its window with the real-time loop until the player closes it. A screenshot is
// taken once a second of play has settled the first screen. In the browser the page's frames
// drive the loop, after the page's test script when it names one.
int RunWindow(eng::SdlWindowPlatform& window, const Options& opt, const eng::LogCapture& log) {
  const std::string& screenshot = opt.screenshot;
  eng::Engine engine(window);
  qm::PauseLevelOnFocusLoss(engine);
  qm::InstallShortcutKeys(engine);
  if (!qm::StartScene(engine, opt.scene, opt.form)) return 3;
  // Build the first scene now, so that the first frame presented already shows it.
  engine.GetWorld().ProcessPending();
#ifdef __EMSCRIPTEN__
  if (!opt.script.empty()) {
    eng::Driver driver(engine);
    eng::ScriptRunner runner(driver, log);
    eng::ScriptResult r = runner.RunFile(opt.script);
    eng::web::ReportScript(r.ok, r.commands, r.message);
  }
#else
  (void)log;
#endif
  int code = 0;
  double played = 0;
  bool shot = screenshot.empty();
  eng::FrameLoopOptions loop;
  loop.idleSeconds = [&] { return engine.IdleSeconds(); };
  loop.drewFrame = [&] { return engine.DrewLastFrame(); };
#ifdef __EMSCRIPTEN__
  eng::web::RunFrameLoop(
#else
  eng::RunFrameLoop(
#endif
      window,
      [&](double dt) {
        bool go = engine.Step(dt);
        played += dt;
        if (!shot && played >= 1.0) {
          shot = true;
          if (!window.GetRenderer().SavePng(screenshot)) code = 1;
        }
        return go;
      },
      loop);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (int code = Parse(argc, argv, opt)) return code - 1;

  // Keeps everything said from the start, for expect-log; the console still shows it.
  eng::LogCapture log(false);

  const std::string assets = opt.assets.empty() ? DefaultAssets(argv[0]) : opt.assets;
  if (!CheckAssets(assets)) return 3;
  if (opt.checkConfig) {
    std::vector<std::string> themes;
    int faults = qm::CheckConfig(assets, std::cout, &themes);
    faults += qm::CheckLocalization(assets, std::cout, themes);
    faults += qm::CheckStoreCatalog(assets, std::cout);
    faults += qm::CheckFontCoverage(assets, std::cout);
    std::printf("configuration under %s: %s\n", assets.c_str(),
                faults ? "faults found (above)" : "no faults");
    return faults ? 1 : 0;
  }
  if (opt.checkText) {
    eng::Resources::SetRoot(assets);
    qm::TextFitRun run;
    if (opt.language) run.languages = {*opt.language};
    if (opt.sized) run.sizes = {{static_cast<float>(opt.width), static_cast<float>(opt.height)}};
    return qm::CheckTextFit(run, std::cout) == 0 ? 0 : 1;
  }
  if (opt.autoplay > 0 && !opt.headless) {
    std::fprintf(stderr, "quillmar: --autoplay runs with --headless\n");
    return 3;
  }
  eng::Resources::SetRoot(assets);
  if (opt.seeded)
    eng::Random::SeedShared(opt.seed);
  else
    eng::Random::SeedSharedFromDevice();

  std::string dataDir = opt.dataDir.empty() ? DefaultDataDir() : opt.dataDir;
  eng::PrefStore& prefs = eng::PrefStore::Shared();
  prefs.Open((std::filesystem::path(dataDir) / "prefs.json").string());
  prefs.CheckFolder();  // an unusable folder is said once, now; the game goes on in memory
#ifdef __EMSCRIPTEN__
  eng::web::ConnectStorage(prefs);
#endif
  // Saves cost the frame a snapshot; the disk work happens on the store's writer thread.
  prefs.StartWriter();
  qm::InstallDeviceServices(opt.language.value_or(qm::SystemLanguage()));

  // The window for players (scripts too run in it when asked); offscreen drawing for headless
  // runs that want pictures; the null back end for every other headless run (CI plays on it).
  int code;
  if (!opt.headless) {
    std::string why;
    eng::WindowOptions wo;
    wo.width = opt.width;
    wo.height = opt.height;
    auto window = eng::CreateWindowPlatform(wo, &why);
    if (!window) {
      std::fprintf(stderr, kNoDisplay, why.c_str());
      return 2;
    }
#ifdef __EMSCRIPTEN__
    code = RunWindow(*window, opt, log);  // the page's script runs in the playing page
#else
    code = opt.script.empty() ? RunWindow(*window, opt, log) : RunHeadless(*window, opt, log);
#endif
  } else {
    std::unique_ptr<eng::Platform> platform;
    if (!opt.screenshot.empty() || ScriptTakesScreenshots(opt.script))
      platform = eng::CreateOffscreenPlatform(opt.width, opt.height);
    if (!platform)
      platform = std::make_unique<eng::NullPlatform>(
          eng::Vec2{static_cast<float>(opt.width), static_cast<float>(opt.height)});
    code = RunHeadless(*platform, opt, log);
  }
  prefs.StopWriter();  // every save handed over reaches the disk before the process ends
  // A run that checks the game must not pass when the player's progress was not saved.
  if (prefs.FailedWrites() > 0 && (opt.headless || !opt.script.empty())) {
    std::fprintf(stderr, "quillmar: %d save%s failed in %s; progress was not kept\n", prefs.FailedWrites(),
                 prefs.FailedWrites() == 1 ? "" : "s", dataDir.c_str());
    if (code == 0) code = 4;
  }
  if (prefs.Unreadable() && (opt.headless || !opt.script.empty())) {
    std::fprintf(stderr, "quillmar: the preference file in %s could not be read; progress was not kept\n",
                 dataDir.c_str());
    if (code == 0) code = 4;
  }
  return code;
}
