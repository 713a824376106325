// The parts of the HTTPS client that every build shares: making a request, the wait and
// percent-encoding.
#include "platform/http_client.h"

namespace qm {

HttpClient& HttpClient::Shared() {
  static HttpClient client;
  return client;
}

std::shared_ptr<HttpRequest> HttpClient::NewRequest(const HttpRequestSpec& spec) const {
  std::shared_ptr<HttpRequest> req(new HttpRequest());
  req->spec_ = spec;
  req->maxBody_ = settings_.maxBodyBytes;
  return req;
}

std::shared_ptr<HttpRequest> HttpClient::Fail(std::shared_ptr<HttpRequest> req, const std::string& why) {
  req->response_.networkError = true;
  req->response_.error = why;
  req->done_ = true;
  return req;
}

eng::WaitUntil WaitHttp(const std::shared_ptr<HttpRequest>& req, HttpClient& client) {
  std::weak_ptr<HttpRequest> weak = req;
  return eng::WaitUntil([weak, &client] {
    auto r = weak.lock();
    if (!r) return true;
    if (!r->Done()) client.Pump();
    return r->Done();
  });
}

std::string UrlEncode(const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace qm
