// Fuzzes the preference store file: whatever Open makes of a file must survive Flush and a second
// Open unchanged, and a file it refuses must be kept aside byte for byte.
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/prefs.h"
#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;

bool SameValue(const eng::PrefStore::Value& a, const eng::PrefStore::Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    // Bits, not ==: NaN payloads and the sign of zero must survive too.
    uint32_t x, y;
    std::memcpy(&x, fa, sizeof x);
    std::memcpy(&y, &std::get<float>(b), sizeof y);
    return x == y;
  }
  return a == b;
}

bool SameValues(const std::map<std::string, eng::PrefStore::Value>& a,
                const std::map<std::string, eng::PrefStore::Value>& b) {
  if (a.size() != b.size()) return false;
  for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
    if (ia->first != ib->first || !SameValue(ia->second, ib->second)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qmfuzz::QuietLog();
  qmfuzz::ClearScratch();
  const std::string path = qmfuzz::ScratchDir() + "/prefs.json";
  const std::string input(reinterpret_cast<const char*>(data), size);
  qmfuzz::WriteText(path, input);

  eng::PrefStore first;
  first.Open(path);
  const auto loaded = first.Values();

  // Open either left the file alone or moved it aside; the bytes must be somewhere.
  if (qmfuzz::ReadBytes(path) != input) {
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(qmfuzz::ScratchDir()))
      if (entry.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0)
        keptAside = keptAside || qmfuzz::ReadBytes(entry.path().string()) == input;
    if (!keptAside) qmfuzz::Fail("a refused store file was not kept aside unchanged");
    if (!loaded.empty()) qmfuzz::Fail("a refused store file left values behind");
  }

  if (!first.Flush()) qmfuzz::Fail("flush failed");
  const std::string written = qmfuzz::ReadBytes(path);
  eng::PrefStore second;
  second.Open(path);
  if (!SameValues(loaded, second.Values())) qmfuzz::Fail("values changed across flush and reopen");
  if (!second.Flush()) qmfuzz::Fail("second flush failed");
  if (qmfuzz::ReadBytes(path) != written) qmfuzz::Fail("the store file text changed on the second flush");

  // Every typed read answers, whatever kind the key holds.
  for (const auto& [key, value] : loaded) {
    (void)value;
    (void)second.GetInt(key);
    (void)second.GetFloat(key);
    (void)second.GetString(key);
    if (!second.HasKey(key)) qmfuzz::Fail("a loaded key is missing");
  }
  return 0;
}
