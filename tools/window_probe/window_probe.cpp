// Measures a program's window from outside, on an X display: when the window is mapped, when
// its content first changes (first paint), and its process's CPU share over a stretch of time.
//
//   window_probe [--settle S] [--cpu S] [--close] -- PROGRAM ARGS...
//
// Prints one line: mapped_ms=... first_paint_ms=... cpu_percent=... rss_mb=... peak_rss_mb=...
// (times from the fork; memory at the end of the measured stretch, and its peak, in MiB).
// With --close it then closes the window as a window manager's close button does (a
// WM_DELETE_WINDOW message) and adds quit_ms=...: from that message to the process's end.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A window that goes away between two requests (SDL makes and drops a probe window) is not
// an error for us: the next mapped window is watched instead.
bool gXError = false;
int OnXError(Display*, XErrorEvent*) {
  gXError = true;
  return 0;
}

double MsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// CPU time of a process and all its threads, in seconds: the scheduler's nanosecond counts of
// every thread (/proc/PID/task/*/schedstat), else utime + stime in clock ticks (10 ms steps,
// too coarse for a still screen's tenth of a percent).
double CpuSeconds(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  if (DIR* dir = opendir((proc + "/task").c_str())) {
    double ns = 0;
    bool any = false;
    while (dirent* e = readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream in(proc + "/task/" + e->d_name + "/schedstat");
      double run = 0;
      if (in >> run) ns += run, any = true;
    }
    closedir(dir);
    if (any) return ns / 1e9;
  }
  std::ifstream in(proc + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 2));
  std::vector<std::string> f;
  for (std::string w; rest >> w;) f.push_back(w);
  if (f.size() < 13) return -1;
  // After the name: state is field 3, utime 14 and stime 15 (1-based in proc(5)).
  double ticks = std::stod(f[11]) + std::stod(f[12]);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A line of /proc/PID/status such as "VmRSS:  46120 kB", in MiB; -1 when it is not there.
double StatusMiB(pid_t pid, const char* key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
  return -1;
}

std::vector<unsigned long> Grab(Display* d, Window w, int& width, int& height) {
  XWindowAttributes a;
  std::vector<unsigned long> px;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return px;
  width = a.width, height = a.height;
  XImage* img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!img) return px;
  // A coarse grid is enough to see the first frame land.
  for (int y = 0; y < a.height; y += 8)
    for (int x = 0; x < a.width; x += 8) px.push_back(XGetPixel(img, x, y));
  XDestroyImage(img);
  return px;
}

}  // namespace

int main(int argc, char** argv) {
  double settle = 2, cpu = 10;
  bool close = false;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--settle" && i + 1 < argc) {
      settle = std::atof(argv[++i]);
    } else if (a == "--cpu" && i + 1 < argc) {
      cpu = std::atof(argv[++i]);
    } else if (a == "--close") {
      close = true;
    } else if (a == "--") {
      ++i;
      break;
    } else {
      break;
    }
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: window_probe [--settle S] [--cpu S] [--close] -- PROGRAM ARGS...\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "window_probe: no X display\n");
    return 2;
  }
  XSetErrorHandler(OnXError);
  Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);

  auto t0 = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[i], argv + i);
    _exit(127);
  }
  double mapped = -1, painted = -1;
  Window win = 0;
  std::vector<unsigned long> first;
  int w = 0, h = 0;
  while (MsSince(t0) < 20000 && painted < 0) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == DestroyNotify && e.xdestroywindow.window == win) win = 0, first.clear();
      if (e.type == MapNotify && !win) {
        win = e.xmap.window;
        mapped = MsSince(t0);
        first = Grab(d, win, w, h);
      }
    }
    if (win) {
      int w2 = 0, h2 = 0;
      gXError = false;
      std::vector<unsigned long> now = Grab(d, win, w2, h2);
      XSync(d, False);
      if (gXError) {
        win = 0, first.clear();
      } else if (first.empty()) {
        first = now, w = w2, h = h2;
      } else if (!now.empty() && (now != first || w2 != w || h2 != h)) {
        painted = MsSince(t0);
      }
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      std::fprintf(stderr, "window_probe: the program ended before it painted\n");
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  double percent = -1, rss = -1, peak = -1;
  if (painted >= 0 && cpu > 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    double c0 = CpuSeconds(pid);
    auto m0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(cpu));
    double c1 = CpuSeconds(pid);
    percent = 100.0 * (c1 - c0) / (MsSince(m0) / 1000.0);
    rss = StatusMiB(pid, "VmRSS:");
    peak = StatusMiB(pid, "VmHWM:");
  }
  double quit = -1;
  if (close && painted >= 0 && win) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = win;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    auto c0 = Clock::now();
    XSendEvent(d, win, False, NoEventMask, &e);
    XFlush(d);
    while (MsSince(c0) < 10000 && waitpid(pid, nullptr, WNOHANG) != pid)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    quit = MsSince(c0);
    if (quit >= 10000) quit = -1;
  }
  if (quit < 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  XCloseDisplay(d);
  std::printf("mapped_ms=%.0f first_paint_ms=%.0f cpu_percent=%.3f rss_mb=%.1f peak_rss_mb=%.1f", mapped,
              painted, percent, rss, peak);
  if (close) std::printf(" quit_ms=%.0f", quit);
  std::printf("\n");
  return painted >= 0 ? 0 : 1;
}
