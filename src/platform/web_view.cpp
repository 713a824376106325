// Web views: the factory the game makes them with, and the test double that plays page starts.
#include "platform/web_view.h"

#include <algorithm>

#include "platform/system_services.h"

namespace qm {

namespace {
WebViews::Factory& FactorySlot() {
  static WebViews::Factory f;
  return f;
}

}  // namespace

std::unique_ptr<WebView> WebViews::Make() {
  if (FactorySlot()) return FactorySlot()();
  return MakeSystemWebView();
}

void WebViews::SetFactory(Factory factory) {
  FactorySlot() = std::move(factory);
}

// ---- the double

std::vector<std::shared_ptr<FakeWebView::Record>>& FakeWebView::Records() {
  static std::vector<std::shared_ptr<Record>> records;
  return records;
}

namespace {
std::vector<FakeWebView*>& LiveFakes() {
  static std::vector<FakeWebView*> live;
  return live;
}
}  // namespace

FakeWebView::FakeWebView() : record_(std::make_shared<Record>()) {
  Records().push_back(record_);
  LiveFakes().push_back(this);
}

FakeWebView::~FakeWebView() {
  std::erase(LiveFakes(), this);
}

void FakeWebView::Load(const std::string& url) {
  record_->url = url;
}
void FakeWebView::Show() {
  record_->shown = true;
}
void FakeWebView::Close() {
  record_->closed = true;
}
bool FakeWebView::IsOpen() const {
  return record_->shown && !record_->closed;
}

void FakeWebView::PlayPageStart(const std::string& url) {
  if (onPageStarted) onPageStarted(url);
}

FakeWebView* FakeWebView::Live() {
  return LiveFakes().empty() ? nullptr : LiveFakes().back();
}

void FakeWebView::ResetAll() {
  Records().clear();
}

}  // namespace qm
