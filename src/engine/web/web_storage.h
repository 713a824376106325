// The player's data folder in the browser: a folder of the in-memory file system that the page
// fills from IndexedDB before the game starts (web_page.js) and copies back after every save.
#pragma once

namespace eng {

class PrefStore;

namespace web {

// The folder the page mounts (IDBFS); the preference file lives in it.
inline constexpr const char* kDataDir = "/qm-data";

// After every write of the store's file, copies the folder to IndexedDB in the background
// (one copy at a time; writes meanwhile are copied by one more). The page also flushes the
// store and copies when it is hidden or closed.
void ConnectStorage(PrefStore& prefs);

}  // namespace web
}  // namespace eng
