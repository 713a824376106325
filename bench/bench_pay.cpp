// The payment protocol's own work per request: building and signing the card order (the largest
// request), writing its body and a query string, and reading answers.
#include <benchmark/benchmark.h>

#include "engine/random.h"
#include "pay/pay_protocol.h"

namespace {

qm::pay::Members CardMembers(eng::Random& r) {
  return {{"timestamp", "1766500000"},
          {"nonce", qm::pay::MakeNonce(r)},
          {"app_key", "QmDevKey0000Test"},
          {"app_user_id", "1766400000"},
          {"app_order_id", qm::pay::CardOrderId(1766500000, r, 1766400000)},
          {"amount", "5"},
          {"card_number", "4111111111111111"},
          {"country", "US"},
          {"cvc", "737"},
          {"year", "2027"},
          {"month", "07"},
          {"first_name", "Ada"},
          {"last_name", "Lovelace"},
          {"email", "ada@example.org"},
          {"callback_url", "http://127.0.0.1"}};
}

void BM_SignCardOrder(benchmark::State& state) {
  eng::Random r(7);
  for (auto _ : state) {
    auto m = CardMembers(r);
    qm::pay::AddSignature(m, "QmDevSecret00000000000000000Test");
    benchmark::DoNotOptimize(qm::pay::JsonBody(m));
  }
}
BENCHMARK(BM_SignCardOrder);

void BM_QueryString(benchmark::State& state) {
  qm::pay::Members m = {{"timestamp", "1766500000"},
                        {"nonce", "abc123x"},
                        {"app_key", "QmDevKey0000Test"},
                        {"app_user_id", "1766400000"},
                        {"order_no", "QM1001 & co"}};
  for (auto _ : state) {
    auto signedMembers = m;
    qm::pay::AddSignature(signedMembers, "QmDevSecret00000000000000000Test");
    benchmark::DoNotOptimize(qm::pay::QueryString(signedMembers));
  }
}
BENCHMARK(BM_QueryString);

void BM_ReadAnswers(benchmark::State& state) {
  const std::string create =
      R"({"status":1,"data":{"step":"webview","order_no":"QM10012772","url":"https://127.0.0.1:8443/pay/QM10012772"}})";
  const std::string query = R"({"status":"1","data":{"status":"3"}})";
  for (auto _ : state) {
    benchmark::DoNotOptimize(qm::pay::ParseCreateAnswer(create));
    benchmark::DoNotOptimize(qm::pay::ParseQueryAnswer(query));
  }
}
BENCHMARK(BM_ReadAnswers);

}  // namespace

BENCHMARK_MAIN();
