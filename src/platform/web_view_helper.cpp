// The desktop's web view: the helper process (WebKitGTK), or the system browser without it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/log.h"
#include "platform/device.h"
#include "platform/url_opener.h"
#include "platform/web_view.h"

extern char** environ;

namespace qm {

namespace {

bool IsExecutable(const std::string& path) {
  return !path.empty() && access(path.c_str(), X_OK) == 0;
}

// Spawns argv without a shell; the child's stdout goes to outFd when given.
int Spawn(const std::vector<std::string>& args, int* outFd) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeFd[2] = {-1, -1};
  if (outFd) {
    if (pipe2(pipeFd, O_CLOEXEC) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return -1;
    }
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], STDOUT_FILENO);
  }
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (outFd) {
    close(pipeFd[1]);
    if (rc != 0) {
      close(pipeFd[0]);
    } else {
      fcntl(pipeFd[0], F_SETFL, fcntl(pipeFd[0], F_GETFL) | O_NONBLOCK);
      *outFd = pipeFd[0];
    }
  }
  return rc == 0 ? pid : -1;
}
}  // namespace

std::string WebViews::HelperPath() {
  if (const char* env = std::getenv("QM_WEBVIEW_HELPER"); env && *env) return env;
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string self(buf, static_cast<size_t>(n));
  std::string dir = self.substr(0, self.rfind('/') + 1);
  // Beside the program in a build tree; the installed game keeps it among its private programs.
  std::string beside = dir + "quillmar-webview", installed = dir + "../libexec/quillmar/quillmar-webview";
  return !IsExecutable(beside) && IsExecutable(installed) ? installed : beside;
}

DesktopWebView::DesktopWebView(std::string helperPath) : helper_(std::move(helperPath)) {}

DesktopWebView::~DesktopWebView() {
  Close();
}

void DesktopWebView::Show() {
  if (open_ || url_.empty()) return;
  open_ = true;
  if (IsExecutable(helper_)) {
    pid_ = Spawn({helper_, url_}, &fd_);
    if (pid_ > 0) return;
    eng::Log::Warning("web view helper failed to start");
  }
  // No helper: the system browser shows the page; the game's close button ends the purchase.
  if (!Device::Opener().Open(url_)) eng::Log::Warning("no web view and no browser");
}

void DesktopWebView::Close() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // A helper that does not end within a second is killed: closing never hangs the game.
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
      ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
      if (!ended) usleep(10000);
    }
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  open_ = false;
}

void DesktopWebView::Poll() {
  if (fd_ < 0) return;
  char buf[4096];
  for (int i = 0; i < 16; ++i) {  // bounded: a flood of output cannot hold the frame
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n > 0) {
      pending_.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) {  // the helper ended
      close(fd_);
      fd_ = -1;
    }
    break;
  }
  size_t nl;
  while ((nl = pending_.find('\n')) != std::string::npos) {
    std::string line = pending_.substr(0, nl);
    pending_.erase(0, nl + 1);
    HandleLine(line);
    if (!open_) return;  // a handler closed the view
  }
  if (fd_ < 0 && open_) {
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
    open_ = false;
    if (onClosedByUser) onClosedByUser();
  }
}

void DesktopWebView::HandleLine(const std::string& line) {
  static const std::string kStarted = "started ";
  if (line.rfind(kStarted, 0) == 0) {
    if (onPageStarted) onPageStarted(line.substr(kStarted.size()));
  }
}

}  // namespace qm
