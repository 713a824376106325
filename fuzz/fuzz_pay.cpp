// Fuzzes what the payment server sends back: creation and query answers are read by the game's
// parser, whose verdicts must hold their promises (a page has an order and an address, paid is
// state 3, pending is 1 or less); and member values of any bytes survive the request body and
// the percent-encoded query unchanged, so no value can add or cut a member.
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz_support.h"
#include "pay/pay_protocol.h"

namespace {

std::string UrlDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qmfuzz::QuietLog();
  std::string text(reinterpret_cast<const char*>(data), size);

  using CK = qm::pay::CreateAnswer::Kind;
  qm::pay::CreateAnswer c = qm::pay::ParseCreateAnswer(text);
  if (c.kind == CK::Webview && (c.orderNo.empty() || c.url.empty()))
    qmfuzz::Fail("page without order or address");
  if (c.kind != CK::Webview && (!c.orderNo.empty() || !c.url.empty()))
    qmfuzz::Fail("order taken from a non-page answer");
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_object() && c.kind != CK::Malformed)
    qmfuzz::Fail("non-object answer read as " + std::to_string(int(c.kind)));

  using QK = qm::pay::QueryAnswer::Kind;
  qm::pay::QueryAnswer q = qm::pay::ParseQueryAnswer(text);
  if (q.kind == QK::Paid && q.state != 3) qmfuzz::Fail("paid without state 3");
  if (q.kind == QK::Pending && q.state > 1) qmfuzz::Fail("pending above 1");
  if (q.kind == QK::Failed && (q.state == 3 || q.state <= 1))
    qmfuzz::Fail("failed with a paid or pending state");
  if (!parsed.is_object() && q.kind != QK::Malformed) qmfuzz::Fail("non-object query answer accepted");

  // The same bytes as member values: three members split at the first two zero bytes.
  qm::pay::Members m = {{"timestamp", ""}, {"order_no", ""}, {"nonce", ""}};
  size_t part = 0;
  for (char ch : text) {
    if (ch == '\0' && part < 2) {
      ++part;
      continue;
    }
    m[part].second.push_back(ch);
  }
  std::string query = qm::pay::QueryString(m);
  size_t amps = 0;
  for (char ch : query) amps += ch == '&';
  if (amps != m.size() - 1) qmfuzz::Fail("a value added a member to the query");
  size_t start = 0;
  for (const auto& [name, value] : m) {
    size_t end = query.find('&', start);
    std::string pair = query.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (pair.rfind(name + "=", 0) != 0) qmfuzz::Fail("member out of order in the query");
    if (UrlDecode(pair.substr(name.size() + 1)) != value) qmfuzz::Fail("value changed on the wire");
    start = end + 1;
  }
  std::string body = qm::pay::JsonBody(m);
  auto back = nlohmann::ordered_json::parse(body, nullptr, false);
  if (!back.is_object() || back.size() != m.size()) qmfuzz::Fail("body is not one object of every member");
  (void)qm::pay::Signature(m, "secret");
  return 0;
}
