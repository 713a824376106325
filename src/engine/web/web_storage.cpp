// Saving in the browser: the store writes its file atomically (temporary file, rename) in the
// in-memory file system, then the page copies the folder to IndexedDB. The copy runs in the
// background: the frame never waits on the browser's storage.
#include "engine/web/web_storage.h"

#include <emscripten.h>

#include "engine/prefs.h"

// clang-format off
EM_JS(void, qm_js_sync_storage, (), {
  if (Module.qmSyncStorage) Module.qmSyncStorage();
});
// clang-format on

namespace eng::web {
void ConnectStorage(PrefStore& prefs) {
  prefs.SetOnWritten([] { qm_js_sync_storage(); });
  // A damaged file kept aside when the store opened is copied too.
  qm_js_sync_storage();
}

}  // namespace eng::web

// The page calls this when it is hidden or closed: what the game set but did not save yet is
// written now, and the copy to IndexedDB starts before the page goes.
extern "C" EMSCRIPTEN_KEEPALIVE void qm_web_flush() {
  eng::PrefStore::Shared().Flush();
  qm_js_sync_storage();
}
