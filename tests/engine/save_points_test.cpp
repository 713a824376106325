// Save points: the back key, a lost focus, quitting and a scene load leave the preference file
// holding everything set so far, with the store's writer thread running as in the game.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/prefs.h"
#include "support/harness.h"
#include "support/test_env.h"

namespace {

struct Trigger {
  const char* name;
  std::function<void(qmtest::Harness&)> fire;
  bool savePoint;
};

eng::InputEvent Event(eng::InputEvent::Type type) {
  eng::InputEvent e;
  e.type = type;
  return e;
}

TEST(SavePoints, LifecycleMomentsPutEverythingOnDisk) {
  using T = eng::InputEvent::Type;
  const Trigger triggers[] = {
      {"back key", [](qmtest::Harness& h) { h.Engine().Inject(Event(T::BackKey)); }, true},
      {"focus lost", [](qmtest::Harness& h) { h.Engine().Inject(Event(T::FocusLost)); }, true},
      {"quit", [](qmtest::Harness& h) { h.Engine().Inject(Event(T::Quit)); }, true},
      {"scene load", [](qmtest::Harness& h) { h.World().LoadScene("Next"); }, true},
      {"a plain frame", [](qmtest::Harness&) {}, false},
      {"a tap", [](qmtest::Harness& h) { h.Engine().Inject(Event(T::PointerDown)); }, false},
  };
  for (const Trigger& t : triggers) {
    SCOPED_TRACE(t.name);
    qmtest::TempDir dir;
    qmtest::Harness h;
    h.World().RegisterScene("Next", [](eng::World& w) { w.CreateNode("next"); });
    eng::PrefStore& store = h.Prefs();
    store.Open(dir.File("prefs.json"));
    store.StartWriter();
    store.SetInt("gold", 900);  // set but never flushed by its owner
    t.fire(h);
    h.Frames(1);
    eng::PrefStore disk;
    disk.Open(dir.File("prefs.json"));
    EXPECT_EQ(disk.GetInt("gold"), t.savePoint ? 900 : 0);
    eng::PrefStore::ResetShared();
  }
}

}  // namespace
