// The headless harness: the real engine on the null platform with a manual clock. Tests
// advance frames or seconds, tap nodes by path through real pointer events, and read texts,
// active flags, sorting orders, the preference store and the captured log.
#pragma once

#include <memory>
#include <string>

#include "engine/driver.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/null_platform.h"
#include "engine/prefs.h"

namespace qmtest {

class Harness {
 public:
  // A fresh engine with the shipped assets, an in-memory preference store, seed 1.
  explicit Harness(eng::Vec2 window = {540, 960});
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  eng::Engine& Engine() { return *engine_; }
  eng::World& World() { return engine_->GetWorld(); }
  eng::NullPlatform& Platform() { return platform_; }
  eng::Driver& Driver() { return *driver_; }

  void Frames(int n = 1) { driver_->Frames(n); }
  void Seconds(double s) { driver_->Seconds(s); }
  // Loads a registered scene and runs the frame that builds it.
  void LoadScene(const std::string& name);
  // Taps the centre of the node's rectangle; true when the pointer reached the node.
  bool Tap(const std::string& path) { return driver_->Tap(path).reached; }
  eng::Driver::TapResult TapDetail(const std::string& path) { return driver_->Tap(path); }
  void Back() { driver_->Back(); }

  eng::Node* Find(const std::string& path) const { return engine_->GetWorld().Find(path); }
  bool Exists(const std::string& path) const { return Find(path) != nullptr; }
  std::string Text(const std::string& path) const { return eng::Driver::TextOf(Find(path)); }
  bool Active(const std::string& path) const;
  int Sorting(const std::string& path) const;
  eng::PrefStore& Prefs() { return eng::PrefStore::Shared(); }
  const eng::LogCapture& Log() const { return log_; }
  const eng::DrawList& LastFrame() { return platform_.Null().LastFrame(); }

 private:
  eng::LogCapture log_;
  eng::NullPlatform platform_;
  std::unique_ptr<eng::Engine> engine_;
  std::unique_ptr<eng::Driver> driver_;
};

}  // namespace qmtest
