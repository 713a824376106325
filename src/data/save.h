// The player record (Save) and the snapshot of the level in progress (CurrentLevel), with their
// JSON form: keys in declaration order, no white space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

struct CurrentLevel {
  int32_t level = 0;                  // the player level this snapshot belongs to; -1: deal afresh
  std::vector<int32_t> itemTypeList;  // every cell, rim included, row-major; -1 for empty
  int32_t bobmPos = -1;               // index of the bomb tile in itemTypeList; -1: none
  int32_t bobmTime = 0;               // whole seconds left on the bomb
  int32_t star = 0;                   // score so far
  int32_t levelRemainTime = -1;       // whole seconds left on the level clock; -1: none recorded
  int32_t galleryId = -1;             // theme the board is dealt with; -1: to be chosen
};

struct Save {
  std::string name;
  int32_t level = 1;
  int32_t gold = 300;
  bool soundSwitch = true;
  bool musicSwitch = true;
  bool notifySwitch = true;
  bool removeAD = false;
  bool bobmGuide = false;
  bool guide = false;
  CurrentLevel currentLevel;
  std::vector<int32_t> galleryIds;
  std::vector<int32_t> currentGalleryIds;
};

// The stored text of a record.
std::string ToJson(const Save& save);

// The result of reading a stored text. A record is read field by field: a missing key keeps
// the construction value, an unknown key is skipped, a key of the wrong JSON type keeps the
// construction value, and a number below its field's range (a level below 1, negative gold or
// stars) is raised to the least valid value; the last two are listed in problems.
struct SaveReadResult {
  bool isRecord = false;              // the text is a JSON object
  Save save;                          // construction values where the text had nothing usable
  std::vector<std::string> problems;  // one line per field not taken as it stood
};
SaveReadResult FromJson(const std::string& text);

}  // namespace qm
