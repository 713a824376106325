// The local payment server as a child process of the test, and a bounded real-time wait.
#include "support/pay_server.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "platform/http_client.h"

extern char** environ;

namespace qmtest {

PayServer::PayServer() {
  char tmpl[] = "/tmp/qm-payserver-XXXXXX";
  if (!mkdtemp(tmpl)) {
    error_ = "mkdtemp failed";
    return;
  }
  dir_ = tmpl;
  std::string portFile = dir_ + "/port";
  std::string script = std::string(QM_SOURCE_DIR) + "/tools/pay_server.py";
  std::vector<std::string> args = {
      QM_PYTHON3,       script, "--port",        "0",   "--state-dir",       dir_, "--port-file", portFile,
      "--slow-seconds", "3",    "--max-seconds", "600", "--exit-with-parent"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    error_ = "cannot fork";
    return;
  }
  if (pid == 0) {
    // The server dies with the test however the test ends: killed, crashed or timed out by
    // ctest. (The server also watches for its parent going, in case this signal is missed.)
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);  // the test already ended before the line above
    execve(QM_PYTHON3, argv.data(), environ);
    _exit(127);
  }
  pid_ = pid;
  // The first start makes a certificate: allow a few seconds, bounded.
  for (int i = 0; i < 300 && port_ == 0; ++i) {
    std::ifstream f(portFile);
    int p = 0;
    if (f >> p && p > 0) {
      port_ = p;
      break;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error_ = "pay server exited";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!port_) error_ = "pay server did not start";
}

PayServer::~PayServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

std::string PayServer::Control(const std::string& pathAndQuery) const {
  qm::HttpClient client;
  qm::HttpSettings s;
  s.caFile = CaFile();
  s.timeoutMs = 5000;
  client.SetSettings(s);
  auto req = client.Send({"GET", BaseUrl() + "/_test/" + pathAndQuery, {}, ""});
  RunUntil([&] { return req->Done(); }, [&] { client.Pump(); }, 6);
  return req->Response().body;
}

int PayServer::Count(const std::string& name) const {
  std::smatch m;
  std::string stats = Stats();
  if (std::regex_search(stats, m, std::regex("\"" + name + "\":([0-9]+)"))) return std::stoi(m[1]);
  return -1;
}

PayServer* PayServerTest::server_ = nullptr;

bool RunUntil(const std::function<bool()>& done, const std::function<void()>& step, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace qmtest
