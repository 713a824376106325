// libcurl multi driver: every transfer is an easy handle on one multi handle pumped by waits.
#include "platform/http_client.h"

#include <curl/curl.h>

#include "engine/log.h"

namespace qm {

namespace {
struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};
void EnsureCurl() {
  static CurlGlobal once;
}
}  // namespace

size_t HttpRequest::OnData(char* data, size_t size, size_t n, void* self) {
  auto* req = static_cast<HttpRequest*>(self);
  size_t len = size * n;
  if (req->response_.body.size() + len > req->maxBody_) {
    req->tooLarge_ = true;
    return 0;  // aborts the transfer
  }
  req->response_.body.append(data, len);
  return len;
}

HttpRequest::~HttpRequest() {
  if (client_) client_->Remove(this);
  if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
  if (headerList_) curl_slist_free_all(static_cast<curl_slist*>(headerList_));
}

HttpClient::HttpClient() {
  EnsureCurl();
  multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
  for (auto& [easy, req] : running_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(easy));
    req->client_ = nullptr;
  }
  running_.clear();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<HttpRequest> HttpClient::Send(const HttpRequestSpec& spec) {
  std::shared_ptr<HttpRequest> req = NewRequest(spec);
  auto fail = [&](const std::string& why) { return Fail(req, why); };
  if (spec.method != "GET" && spec.method != "POST") return fail("unsupported method");
  CURL* easy = curl_easy_init();
  if (!easy) return fail("curl_easy_init failed");
  req->easy_ = easy;
  curl_easy_setopt(easy, CURLOPT_URL, req->spec_.url.c_str());
  // Only HTTPS, verified: the payment members and card fields never travel in the clear.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, settings_.caFile.c_str());
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, settings_.timeoutMs);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::OnData);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, req.get());
  curl_slist* list = nullptr;
  for (const auto& h : req->spec_.headers) list = curl_slist_append(list, h.c_str());
  req->headerList_ = list;
  if (list) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
  if (spec.method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, req->spec_.body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req->spec_.body.size()));
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK)
    return fail("curl_multi_add_handle failed");
  req->client_ = this;
  running_[easy] = req.get();
  return req;
}

void HttpClient::Pump() {
  if (running_.empty()) return;
  int still = 0;
  curl_multi_perform(static_cast<CURLM*>(multi_), &still);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    auto it = running_.find(msg->easy_handle);
    if (it == running_.end()) continue;
    HttpRequest* req = it->second;
    HttpResponse& r = req->response_;
    if (msg->data.result != CURLE_OK) {
      r.networkError = true;
      r.error = req->tooLarge_ ? "answer too large" : curl_easy_strerror(msg->data.result);
      r.body.clear();
    } else {
      curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &r.status);
      if (r.status >= 400) r.error = "HTTP " + std::to_string(r.status);
    }
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), msg->easy_handle);
    running_.erase(it);
    req->client_ = nullptr;
    req->done_ = true;
  }
}

void HttpClient::Remove(HttpRequest* req) {
  if (!req->easy_) return;
  auto it = running_.find(req->easy_);
  if (it == running_.end()) return;
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(req->easy_));
  running_.erase(it);
}

}  // namespace qm
