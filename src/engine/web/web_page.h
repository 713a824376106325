// The game's side of the page's test support: the result of the page's script (?script=URL)
// for the console. The node hook itself (window.qmTest.node) is exported to the page.
#pragma once

#include <string>

namespace eng::web {

// Says the script's outcome on the console ("script URL: N commands passed", or "script
// FAILED: file:line: ..." as an error) and keeps it as window.qmScriptResult.
void ReportScript(bool ok, int commands, const std::string& message);

}  // namespace eng::web
