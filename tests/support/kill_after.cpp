// Fork, run, signal through a pipe, SIGKILL.
#include "support/kill_after.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "engine/log.h"

namespace qmtest {

bool KillRightAfter(const std::function<bool()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    eng::Log::SetConsoleEnabled(false);
    if (!body()) _exit(3);
    if (write(fds[1], "k", 1) != 1) _exit(4);
    for (;;) pause();
  }
  // Without this close the parent would itself hold a write end, and when the child exits with 3
  // or 4 the read below would block forever instead of returning 0 at end of file.
  close(fds[1]);
  char c = 0;
  const bool reached = read(fds[0], &c, 1) == 1;
  kill(pid, SIGKILL);
  close(fds[0]);
  int status = 0;
  // A signal can interrupt the wait; trying again makes sure the child is reaped and status is
  // filled in.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return reached && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace qmtest
