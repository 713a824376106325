// Crash tests: runs a piece of play in a forked child and kills it (SIGKILL) the moment the
// piece has run, so the parent can look at what a crash right then leaves on disk.
#pragma once

#include <functional>

namespace qmtest {

// Forks; the child runs body and, when it returns true, tells the parent and idles with its
// threads still running, as a game would go on. The parent kills it as soon as it hears and
// reaps it. False when the child ended before it got there (body false, an exit, a crash).
// Fork with no other threads running in the test process.
bool KillRightAfter(const std::function<bool()>& body);

}  // namespace qmtest
