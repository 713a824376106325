// A content check of the shipped configuration for designers: every fault found, one line each.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qm {

// Loads every configuration file under assetsDir (through "Config/Index/ConfigIndex") and writes one
// line to out for each fault: files that are missing or do not parse, level entries with a missing,
// unknown or odd-celled board size, a bad time or slide mode, a level table too short, themes whose
// pictures are not on disk, duplicate theme ids, default themes that do not exist, common values out
// of range. Returns 0 when nothing is wrong, 1 otherwise. Changes no global state. When themes is
// given, it receives the picture names of the themes read ("fruit"), for the word tables' check.
int CheckConfig(const std::string& assetsDir, std::ostream& out, std::vector<std::string>* themes = nullptr);

}  // namespace qm
