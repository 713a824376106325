// Wire protocol of the payment server (nlohmann/json stays in this file).
#include "pay/pay_protocol.h"

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/random.h"
#include "engine/time.h"
#include "platform/digest.h"
#include "platform/http_client.h"

namespace qm::pay {

namespace {
constexpr int64_t kTicksPerMs = eng::WallClock::kTicksPerSecond / 1000;

int64_t RoundDiv(int64_t a, int64_t b) {
  return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

// A value's text form, so the number 1 and the text "1" read alike.
std::optional<std::string> TextForm(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer() || v.is_number_unsigned()) return v.dump();
  return std::nullopt;
}

bool IsDecimalInteger(const std::string& s) {
  size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
  if (i >= s.size() || s.size() - i > 18) return false;
  return std::all_of(s.begin() + static_cast<long>(i), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

int32_t TimeStampFromTicks(int64_t ticks) {
  return static_cast<int32_t>(
      RoundDiv(ticks - eng::WallClock::kUnixEpochTicks, eng::WallClock::kTicksPerSecond));
}

int64_t UnixMillisFromTicks(int64_t ticks) {
  return RoundDiv(ticks - eng::WallClock::kUnixEpochTicks, kTicksPerMs);
}

std::string MakeNonce(eng::Random& random) {
  static const char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  int len = random.Range(7, 20);
  std::string s;
  for (int i = 0; i < len; ++i) s.push_back(kChars[random.Range(0, 36)]);
  return s;
}

std::string PaypalOrderId(int64_t unixMillis, eng::Random& random) {
  return std::to_string(unixMillis + static_cast<int64_t>(random.Range(0, 2147483647)));
}

std::string CardOrderId(int64_t unixSeconds, eng::Random& random, int32_t userId) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d-", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf + std::to_string(random.Range(1000000, 9999999)) + "-" + std::to_string(userId);
}

std::string SignatureBase(const Members& members, const std::string& secret) {
  std::vector<const std::pair<std::string, std::string>*> sorted;
  for (const auto& m : members) sorted.push_back(&m);
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
  std::string base;
  for (const auto* m : sorted) {
    base += Base64Encode(m->first);
    if (!m->second.empty()) base += Base64Encode(m->second);
    base += '&';
  }
  return base + secret;
}

std::string Signature(const Members& members, const std::string& secret) {
  return Md5Hex(SignatureBase(members, secret));
}

void AddSignature(Members& members, const std::string& secret) {
  std::string sig = Signature(members, secret);
  members.emplace_back("signature", std::move(sig));
}

std::string JsonBody(const Members& members) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& [k, v] : members) j[k] = v;
  // Replace, not throw, on bytes that are not UTF-8: typed text is sent, the game goes on.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string QueryString(const Members& members) {
  std::string q;
  for (const auto& [k, v] : members) {
    if (!q.empty()) q += '&';
    q += k + "=" + UrlEncode(v);
  }
  return q;
}

CreateAnswer ParseCreateAnswer(std::string_view text) {
  CreateAnswer a;
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("status")) return a;
  auto status = TextForm(j["status"]);
  if (status != "1") {
    a.kind = CreateAnswer::Kind::Refused;
    return a;
  }
  const auto data = j.find("data");
  if (data == j.end() || !data->is_object()) return a;
  const auto step = data->find("step");
  if (step == data->end() || !step->is_string()) return a;
  if (step->get<std::string>() != "webview") {
    a.kind = CreateAnswer::Kind::OtherStep;
    return a;
  }
  const auto order = data->find("order_no");
  const auto url = data->find("url");
  if (order == data->end() || url == data->end()) return a;
  auto orderText = TextForm(*order);
  if (!orderText || orderText->empty() || !url->is_string() || url->get<std::string>().empty()) return a;
  a.kind = CreateAnswer::Kind::Webview;
  a.orderNo = *orderText;
  a.url = url->get<std::string>();
  return a;
}

QueryAnswer ParseQueryAnswer(std::string_view text) {
  QueryAnswer a;
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("status")) return a;
  if (TextForm(j["status"]) != "1") {
    a.kind = QueryAnswer::Kind::Refused;
    return a;
  }
  const auto data = j.find("data");
  if (data == j.end() || !data->is_object()) return a;
  const auto st = data->find("status");
  if (st == data->end()) return a;
  auto stText = TextForm(*st);
  if (!stText || !IsDecimalInteger(*stText)) return a;
  a.state = std::stoll(*stText);
  a.kind = a.state <= 1   ? QueryAnswer::Kind::Pending
           : a.state == 3 ? QueryAnswer::Kind::Paid
                          : QueryAnswer::Kind::Failed;
  return a;
}

}  // namespace qm::pay
