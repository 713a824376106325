// Build settings: values fixed for a build (server addresses, application key and secret,
// support mail) read from "Config/BuildSettings", each overridable by an environment variable
// for development and tests. Secrets are only ever handed to their user, never logged.
#pragma once

#include <string>

namespace qm {

class BuildSettings {
 public:
  // The text at a "group.name" path of the settings file, or the environment variable envName
  // when it is set (not empty). A missing value gives def and a warning naming the key only.
  static std::string GetString(const std::string& key, const char* envName, const std::string& def = "");
  // "true"/"1" and "false"/"0" from the environment; a JSON bool from the file.
  static bool GetBool(const std::string& key, const char* envName, bool def = false);
  // Forgets the loaded file (tests, a changed resource root).
  static void Reload();
};

}  // namespace qm
