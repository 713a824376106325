// The form system's costs: process start to the first drawn loading frame, the first frame of
// the loading scene in-process from cold caches, opening and closing a pop-up with its mask,
// and a frame of the canvas with three stacked pop-ups (update plus offscreen draw).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/null_platform.h"
#include "engine/resources.h"
#include "engine/sdl/sdl_platform.h"
#include "ui/loading_ui.h"
#include "ui/ui_base.h"
#include "ui/ui_kinds.h"
#include "ui/ui_manager.h"

namespace {

const char* kAssets = QM_SOURCE_DIR "/assets";

// The shipped store plus a dialog the size of the game's pop-ups (a panel, a title, a picture,
// three labelled buttons), since the screens live elsewhere.
const std::string& BenchStore() {
  static const std::string root = [] {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "qm_bench_ui_store";
    fs::remove_all(dir);
    fs::create_directories(dir / "Prefabs/Bench");
    for (const char* sub : {"Fonts", "Images", "Config"})
      fs::create_directory_symlink(fs::path(kAssets) / sub, dir / sub);
    fs::create_directory_symlink(fs::path(kAssets) / "Prefabs/UIBase", dir / "Prefabs/UIBase");
    std::string buttons;
    for (int i = 0; i < 3; ++i)
      buttons += std::string(i ? "," : "") + R"({"name": "Btn)" + std::to_string(i) +
                 R"(", "rect": {"pos": [0, )" + std::to_string(-150 - 170 * i) +
                 R"(], "size": [600, 140]}, "components": [ {"type": "Image", "color": "#4CAF50FF",
                   "cornerRadius": 40}, {"type": "Button"} ], "children": [ {"name": "Label",
                   "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                   "components": [ {"type": "Text", "text": "Continue", "size": 56,
                   "color": "#FFFFFFFF"} ]} ]})";
    std::ofstream(dir / "Prefabs/Bench/Dialog.json")
        << R"({"name": "Dialog", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
              "children": [ {"name": "Panel", "rect": {"size": [900, 1100]},
                "components": [ {"type": "Image", "color": "#FFFFFFFF", "cornerRadius": 48} ],
                "children": [ {"name": "Title", "rect": {"pos": [0, 420], "size": [800, 120]},
                  "components": [ {"type": "Text", "text": "Paused", "size": 80, "color": "#333333FF",
                                   "font": "Fonts/QuillmarSans-Bold"} ]},
                  {"name": "Picture", "rect": {"pos": [0, 160], "size": [300, 300]},
                   "components": [ {"type": "Image", "sprite": "Images/Themes/fruit/img_fruit_3"} ]},
                  )"
        << buttons << "]}]}";
    return dir.string();
  }();
  return root;
}

class Dialog : public qm::UIBase {
 public:
  static std::shared_ptr<Dialog> Open(const std::string& name) {
    auto d = std::make_shared<Dialog>();
    d->CurrentUIType().UIForms_Type = qm::UIFormsType::PopUp;
    d->CurrentUIType().UIForms_ShowMode = qm::UIFormsShowMode::PopUp;
    d->CreateAndAttachRoot(name);
    return d;
  }
};

class Page : public qm::UIBase {
 public:
  static std::shared_ptr<Page> Open(const std::string& name) {
    auto p = std::make_shared<Page>();
    p->CreateAndAttachRoot(name);
    return p;
  }
};

// The real program from exec to exit, its first loading frame built and drawn offscreen (a
// script that mentions screenshots gets the offscreen renderer; this one saves none, since
// encoding a PNG costs more than the frame), and the same with the PNG written.
void BM_ProcessToFirstLoadingFrame(benchmark::State& state) {
  std::string dir = std::filesystem::temp_directory_path() / "qm_bench_ui";
  std::filesystem::create_directories(dir);
  std::string script = dir + (state.range(0) ? "/png.txt" : "/draw.txt");
  if (state.range(0))
    std::ofstream(script) << "screenshot " << dir << "/first.png\n";
  else
    std::ofstream(script) << "# drawn offscreen as for a screenshot, none saved\nframes 0\n";
  std::string cmd = std::string(QM_BINARY) + " --headless --seed 1 --data-dir " + dir + " --assets " +
                    kAssets + " --script " + script + " > /dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("quillmar failed");
  }
}
BENCHMARK(BM_ProcessToFirstLoadingFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same program printing its version: what loading the program and its libraries costs.
void BM_ProcessVersionOnly(benchmark::State& state) {
  std::string cmd = std::string(QM_BINARY) + " --version > /dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("quillmar failed");
  }
}
BENCHMARK(BM_ProcessVersionOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

// In-process: engine and offscreen surface made, loading scene built from cold caches (template
// parse, fonts, pictures), first frame drawn.
void BM_FirstLoadingFrameCold(benchmark::State& state) {
  qm::RegisterUiKinds();
  for (auto _ : state) {
    eng::Resources::SetRoot(kAssets);  // forgets every parsed template and loaded text
    auto platform = eng::CreateOffscreenPlatform(540, 960);
    eng::Engine engine(*platform);
    qm::RegisterLoadingScene(engine.GetWorld());
    engine.GetWorld().LoadScene("Loading");
    engine.Step(1.0 / 60);  // builds the scene at its end
    engine.Step(1.0 / 60);  // draws it
  }
}
BENCHMARK(BM_FirstLoadingFrameCold)->Unit(benchmark::kMillisecond)->Iterations(10);

// Opening a pop-up form (template cached) with its mask and punch, closing it, and the
// end-of-frame destruction of its view.
void BM_OpenAndClosePopUp(benchmark::State& state) {
  eng::Resources::SetRoot(BenchStore());
  qm::RegisterUiKinds();
  eng::NullPlatform platform({540, 960});
  eng::Engine engine(platform);
  qm::UIManager* ui = qm::UIManager::GetInstance();
  auto page = Page::Open("Prefabs/UIBase/BackImage");
  Dialog::Open("Prefabs/Bench/Dialog")->Close();  // warms the template cache
  engine.GetWorld().ProcessPending();
  for (auto _ : state) {
    auto d = Dialog::Open("Prefabs/Bench/Dialog");
    d->Close();
    engine.GetWorld().ProcessPending();
  }
  state.counters["registered"] = static_cast<double>(ui->_DicALLUIForms.size());
}
BENCHMARK(BM_OpenAndClosePopUp)->Unit(benchmark::kMicrosecond);

// A frame of the canvas with a page and three stacked pop-ups: update, layout and draw into
// the offscreen 540 x 960 surface (arg 1), or update and layout only on the null back end (arg 0).
void BM_ThreePopUpFrame(benchmark::State& state) {
  eng::Resources::SetRoot(BenchStore());
  qm::RegisterUiKinds();
  std::unique_ptr<eng::Platform> platform;
  if (state.range(0))
    platform = eng::CreateOffscreenPlatform(540, 960);
  else
    platform = std::make_unique<eng::NullPlatform>(eng::Vec2{540, 960});
  eng::Engine engine(*platform);
  qm::UIManager::GetInstance();
  auto page = Page::Open("Prefabs/UIBase/LoadingScene");        // a busy full screen beneath
  engine.GetWorld().RegisterScene("Game", [](eng::World&) {});  // where its bar leads, once full
  // Three dialogs that all stay visible, each over the last.
  std::shared_ptr<Dialog> dialogs[3];
  for (auto& d : dialogs) {
    d = std::make_shared<Dialog>();
    d->CurrentUIType().UIForms_Type = qm::UIFormsType::PopUp;
    d->CurrentUIType().UIForms_ShowMode = qm::UIFormsShowMode::PopUp;
    d->CurrentUIType().NoHidePopUp = true;
    d->CreateAndAttachRoot("Prefabs/Bench/Dialog");
  }
  for (int i = 0; i < 30; ++i) engine.Step(1.0 / 60);  // punches settled
  for (auto _ : state) engine.Step(1.0 / 60);
  state.counters["draw_commands"] = static_cast<double>(engine.LastDrawList().commands.size());
}
BENCHMARK(BM_ThreePopUpFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
