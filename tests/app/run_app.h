// Runs the real quillmar binary with arguments and collects its exit code and output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace qmtest {

struct Outcome {
  int code;
  std::string output;  // stdout and stderr together
};

// prefix goes before the binary (an "env ..." to change the environment).
inline Outcome RunApp(const std::string& args, const std::string& prefix = "") {
  std::string cmd = prefix + QM_BINARY + " " + args + " 2>&1";
  Outcome r{-1, ""};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace qmtest
