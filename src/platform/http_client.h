// HTTPS requests on libcurl's multi interface (in the web build: the browser's, through
// emscripten's fetch), driven from the main loop: no thread of our own.
// A task sends a request and waits on it; each check of the wait lets libcurl move every
// transfer a step, so the task resumes on the main thread once the answer is in.
//
//   auto req = HttpClient::Shared().Send({"POST", url, {"Content-Type: application/json"}, body});
//   co_await WaitHttp(req);
//   if (req->Response().Failed()) ...
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/tasks.h"

namespace qm {

struct HttpRequestSpec {
  std::string method = "GET";        // GET or POST
  std::string url;                   // https:// only; anything else fails as a network error
  std::vector<std::string> headers;  // "Name: value"
  std::string body;
};

struct HttpResponse {
  bool networkError = false;  // no answer: refused, timed out, TLS failure, dropped connection
  long status = 0;            // HTTP status when an answer came
  std::string body;
  std::string error;  // libcurl's text for a network error, "HTTP <status>" for an error status
  // A network error or an HTTP error status (400 and up).
  bool Failed() const { return networkError || status >= 400; }
};

struct HttpSettings {
  std::string caFile;      // extra trust for test servers; empty uses the system's
  long timeoutMs = 15000;  // a whole request, connection included
  long connectTimeoutMs = 5000;
  // Answers larger than this are cut off and reported as a network error.
  size_t maxBodyBytes = 1 << 20;
};

class HttpClient;

// One transfer. Dropping the last reference cancels it.
class HttpRequest {
 public:
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;
  bool Done() const { return done_; }
  const HttpResponse& Response() const { return response_; }
  const HttpRequestSpec& Spec() const { return spec_; }

 private:
  friend class HttpClient;
  HttpRequest() = default;
  static size_t OnData(char* data, size_t size, size_t n, void* self);
  HttpClient* client_ = nullptr;
  void* easy_ = nullptr;
  void* headerList_ = nullptr;
  HttpRequestSpec spec_;
  HttpResponse response_;
  size_t maxBody_ = 0;
  bool tooLarge_ = false;
  bool done_ = false;
};

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  static HttpClient& Shared();

  void SetSettings(const HttpSettings& settings) { settings_ = settings; }
  const HttpSettings& Settings() const { return settings_; }

  // Starts the transfer; a request that cannot even start is returned already failed.
  std::shared_ptr<HttpRequest> Send(const HttpRequestSpec& spec);
  // Moves every transfer on without blocking and finishes those that completed.
  void Pump();
  size_t InFlight() const { return running_.size(); }

 private:
  friend class HttpRequest;
  // A request for spec under the current settings, not started yet.
  std::shared_ptr<HttpRequest> NewRequest(const HttpRequestSpec& spec) const;
  // Ends req at once as a network error (it could not even start).
  static std::shared_ptr<HttpRequest> Fail(std::shared_ptr<HttpRequest> req, const std::string& why);
  void Remove(HttpRequest* req);
  void* multi_ = nullptr;
  HttpSettings settings_;
  std::map<void*, HttpRequest*> running_;  // easy handle -> request
};

// Waits, a check a frame, until the request is done; each check pumps the request's client.
eng::WaitUntil WaitHttp(const std::shared_ptr<HttpRequest>& req, HttpClient& client = HttpClient::Shared());

// Percent-encodes everything but unreserved characters (A-Z a-z 0-9 - . _ ~).
std::string UrlEncode(const std::string& value);

}  // namespace qm
