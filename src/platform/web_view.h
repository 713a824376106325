// The in-app web view behind an interface: the desktop helper window on WebKitGTK (the system
// browser when the helper is missing), and a test double that plays page starts.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class WebView {
 public:
  virtual ~WebView() = default;
  virtual void Load(const std::string& url) = 0;
  virtual void Show() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Called every frame by the owner: reports what happened since, on the main thread.
  virtual void Poll() {}

  // Every page that starts loading, with its address.
  std::function<void(const std::string& url)> onPageStarted;
  // The player closed the page's own window (desktop helper only).
  std::function<void()> onClosedByUser;
};

// Makes the web views the game shows; tests swap in the double.
class WebViews {
 public:
  using Factory = std::function<std::unique_ptr<WebView>()>;
  static std::unique_ptr<WebView> Make();
  static void SetFactory(Factory factory);  // empty restores the desktop one
  // The helper program: $QM_WEBVIEW_HELPER, else quillmar-webview beside the running program,
  // else ../libexec/quillmar/quillmar-webview from its folder (where the game installs it).
  static std::string HelperPath();
};

// The desktop view: runs the helper program with the address and reads one line per event from
// its output ("started URL", "closed"). Without the helper, opens the system browser, which
// reports nothing back.
class DesktopWebView : public WebView {
 public:
  explicit DesktopWebView(std::string helperPath);
  ~DesktopWebView() override;
  void Load(const std::string& url) override { url_ = url; }
  void Show() override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  void Poll() override;
  bool UsesHelper() const { return pid_ > 0; }

 private:
  void HandleLine(const std::string& line);
  std::string helper_, url_, pending_;
  int pid_ = -1;
  int fd_ = -1;
  bool open_ = false;
};

// The test double: remembers what it was asked and plays page starts on request.
class FakeWebView : public WebView {
 public:
  struct Record {
    std::string url;
    bool shown = false, closed = false;
  };
  FakeWebView();
  ~FakeWebView() override;
  void Load(const std::string& url) override;
  void Show() override;
  void Close() override;
  bool IsOpen() const override;
  // Reports a page start as the real view would.
  void PlayPageStart(const std::string& url);

  // Every double made since the last ResetAll, oldest first; the live ones can play.
  static std::vector<std::shared_ptr<Record>>& Records();
  static FakeWebView* Live();  // the newest double still alive, or nullptr
  static void ResetAll();

 private:
  std::shared_ptr<Record> record_;
};

}  // namespace qm
