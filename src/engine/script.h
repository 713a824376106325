// Plain-text test scripts, one command a line, run through the Driver against a live engine:
//   tap PATH | wait SECONDS | frames N | key KEY | screenshot FILE   (waits up to an hour)
//   expect PATH text|active|focused|exists|sorting VALUE | expect-log TEXT  (# starts a comment)
// KEY: back, up, down, left, right, enter, space, or blur and focus (the window's focus).
// A path or value may be put in double quotes. The run stops at the first failure.
#pragma once

#include <string>

#include "engine/driver.h"
#include "engine/log.h"

namespace eng {

struct ScriptResult {
  bool ok = true;
  std::string message;  // "file:line: command: expected ... but ..." on failure
  int commands = 0;     // commands run
};

class ScriptRunner {
 public:
  // log is what expect-log reads: a capture made before the engine started.
  ScriptRunner(Driver& driver, const LogCapture& log) : driver_(driver), log_(log) {}
  ScriptResult RunFile(const std::string& path);
  ScriptResult Run(const std::string& text, const std::string& label);

 private:
  // Empty when the command passed, else what went wrong.
  std::string RunCommand(const std::string& line);
  Driver& driver_;
  const LogCapture& log_;
};

}  // namespace eng
