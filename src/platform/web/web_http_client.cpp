// The HTTPS client in the browser, on emscripten's fetch: the browser makes the connection and
// checks its certificate. Answers arrive between frames; Pump hands them to their requests on
// the main thread, as the desktop client does. A request dropped in flight is not aborted
// (emscripten's fetch cannot abort safely): its answer is thrown away when it comes.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "engine/log.h"
#include "platform/http_client.h"

namespace qm {
namespace {

// Fetches that ended, in the order they ended, until Pump takes them.
std::vector<emscripten_fetch_t*>& Ended() {
  static std::vector<emscripten_fetch_t*> ended;
  return ended;
}

void OnEnded(emscripten_fetch_t* fetch) {
  Ended().push_back(fetch);
}

// What a request keeps for its fetch: the header strings the attributes point at.
struct FetchHeaders {
  std::vector<std::string> strings;
  std::vector<const char*> pointers;  // name, value, ..., nullptr
};

std::string Trim(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t b = 0;
  while (b < s.size() && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  return s.substr(b);
}

bool IsHttps(const std::string& url) {
  if (url.size() <= 8) return false;
  std::string scheme = url.substr(0, 8);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme == "https://";
}

}  // namespace

HttpRequest::~HttpRequest() {
  if (client_) client_->Remove(this);
  delete static_cast<FetchHeaders*>(headerList_);
}

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
  for (auto& [fetch, req] : running_) req->client_ = nullptr;
  running_.clear();
}

std::shared_ptr<HttpRequest> HttpClient::Send(const HttpRequestSpec& spec) {
  std::shared_ptr<HttpRequest> req = NewRequest(spec);
  auto fail = [&](const std::string& why) { return Fail(req, why); };
  if (spec.method != "GET" && spec.method != "POST") return fail("unsupported method");
  // Only HTTPS: the payment members and card fields never travel in the clear.
  if (!IsHttps(spec.url)) return fail("only https:// addresses are allowed");
  auto* headers = new FetchHeaders();
  req->headerList_ = headers;
  for (const std::string& h : req->spec_.headers) {
    size_t colon = h.find(':');
    if (colon == std::string::npos) continue;
    headers->strings.push_back(Trim(h.substr(0, colon)));
    headers->strings.push_back(Trim(h.substr(colon + 1)));
  }
  for (const std::string& s : headers->strings) headers->pointers.push_back(s.c_str());
  headers->pointers.push_back(nullptr);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strncpy(attr.requestMethod, spec.method.c_str(), sizeof attr.requestMethod - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.onsuccess = OnEnded;
  attr.onerror = OnEnded;
  attr.timeoutMSecs = static_cast<unsigned long>(std::max(0L, settings_.timeoutMs));
  attr.requestHeaders = headers->pointers.data();
  if (spec.method == "POST") {
    attr.requestData = req->spec_.body.data();
    attr.requestDataSize = req->spec_.body.size();
  }
  emscripten_fetch_t* fetch = emscripten_fetch(&attr, req->spec_.url.c_str());
  if (!fetch) return fail("the browser refused the request");
  req->easy_ = fetch;
  req->client_ = this;
  running_[fetch] = req.get();
  return req;
}

void HttpClient::Pump() {
  std::vector<emscripten_fetch_t*> ended;
  ended.swap(Ended());
  for (emscripten_fetch_t* fetch : ended) {
    auto it = running_.find(fetch);
    if (it != running_.end()) {
      HttpRequest* req = it->second;
      HttpResponse& r = req->response_;
      r.status = fetch->status;
      if (fetch->status == 0) {
        // No answer: refused, unreachable, a certificate the browser does not trust, a timeout,
        // or an answer the page may not read (no CORS permission).
        r.networkError = true;
        r.error = fetch->statusText[0] ? fetch->statusText : "network error";
      } else if (fetch->numBytes > req->maxBody_) {
        r.networkError = true;
        r.error = "answer too large";
      } else {
        if (fetch->data && fetch->numBytes > 0)
          r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
        if (r.status >= 400) r.error = "HTTP " + std::to_string(r.status);
      }
      running_.erase(it);
      req->client_ = nullptr;
      req->easy_ = nullptr;
      req->done_ = true;
    }
    emscripten_fetch_close(fetch);
  }
}

void HttpClient::Remove(HttpRequest* req) {
  // The fetch goes on; Pump closes it when it ends.
  if (req->easy_) running_.erase(req->easy_);
  req->easy_ = nullptr;
}

}  // namespace qm
