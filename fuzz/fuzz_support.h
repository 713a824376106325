// Shared pieces of the fuzz targets: a quiet log, a per-process scratch folder and a loud failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qmfuzz {

// Silences the console log once per process (the fuzzers call the parsers millions of times).
void QuietLog();

// A scratch folder for this process (on /dev/shm when there is one, so nothing touches a real
// disk), made on first use and removed at exit.
const std::string& ScratchDir();
// Empties the scratch folder, keeping the folder itself.
void ClearScratch();

void WriteBytes(const std::string& path, const void* data, size_t size);
void WriteText(const std::string& path, const std::string& text);
std::string ReadBytes(const std::string& path);  // "" when missing

// Reports a broken property and aborts, so libFuzzer keeps the input as a crash.
[[noreturn]] void Fail(const std::string& what);

}  // namespace qmfuzz
