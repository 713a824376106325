// The payment server's wire protocol as pure functions: common members, ids, the signature,
// request bodies and query strings, and the reading of answers. No clock, no network.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {
class Random;
}

namespace qm::pay {

// Request members in sending order; every value is text.
using Members = std::vector<std::pair<std::string, std::string>>;

// Seconds since 1970 rounded to the nearest whole second, from wall-clock ticks (100 ns since
// 0001-01-01).
int32_t TimeStampFromTicks(int64_t ticks);
int64_t UnixMillisFromTicks(int64_t ticks);
// 7 to 19 characters of 0-9a-z.
std::string MakeNonce(eng::Random& random);
// PayPal route: milliseconds now plus a draw from 0 to 2147483646, in decimal.
std::string PaypalOrderId(int64_t unixMillis, eng::Random& random);
// Card route: YYYYMMDD-HHMMSS-NNNNNNN-USER in UTC.
std::string CardOrderId(int64_t unixSeconds, eng::Random& random, int32_t userId);

// The text the signature hashes: Base64 of every name in byte order, then of its value when
// not empty, then "&"; the secret last.
std::string SignatureBase(const Members& members, const std::string& secret);
std::string Signature(const Members& members, const std::string& secret);
// Appends "signature" (over every member present) as the last member.
void AddSignature(Members& members, const std::string& secret);

// One compact JSON object of string members, in order.
std::string JsonBody(const Members& members);
// name=value pairs joined by "&"; values percent-encoded so no value can add members.
std::string QueryString(const Members& members);

struct CreateAnswer {
  enum class Kind { Webview, OtherStep, Refused, Malformed };
  Kind kind = Kind::Malformed;
  std::string orderNo, url;
};
struct QueryAnswer {
  enum class Kind { Paid, Pending, Failed, Refused, Malformed };
  Kind kind = Kind::Malformed;
  int64_t state = 0;
};
// Reads an answer's text. Anything that is not JSON, lacks a member the route reads or has it
// in a type that cannot be read is Malformed.
CreateAnswer ParseCreateAnswer(std::string_view text);
QueryAnswer ParseQueryAnswer(std::string_view text);

}  // namespace qm::pay
