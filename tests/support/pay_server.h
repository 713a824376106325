// Starts the local payment server (tools/pay_server.py) for one test fixture and stops it at the
// end; the test talks to it over HTTPS on 127.0.0.1 with its throwaway certificate.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qmtest {

class PayServer {
 public:
  // Starts the server on a free port; check Ok() (a failure is in Error()). The server ends
  // with the thread that made it, so make it on the test's own thread.
  PayServer();
  ~PayServer();
  PayServer(const PayServer&) = delete;
  PayServer& operator=(const PayServer&) = delete;

  bool Ok() const { return port_ > 0; }
  const std::string& Error() const { return error_; }
  int Port() const { return port_; }
  // The server's process id (-1 when it is not running).
  int Pid() const { return pid_; }
  std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }
  // The server's certificate, to trust it.
  std::string CaFile() const { return dir_ + "/cert.pem"; }

  // A control call (/_test/...), answered as text; blocking, with its own short timeout.
  std::string Control(const std::string& pathAndQuery) const;
  // A count from /_test/stats ("create", "create_paypal", "create_card", "query", "rejected").
  int Count(const std::string& name) const;
  std::string Stats() const { return Control("stats"); }

 private:
  std::string dir_, error_;
  int pid_ = -1;
  int port_ = 0;
};

// A fixture whose suite shares one server; every test starts with it reset (no orders, nonces,
// counts or switches).
class PayServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new PayServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(server_->Ok()) << server_->Error();
    server_->Control("reset");
  }
  static PayServer* server_;
};

// Runs step (an engine frame, say) with a short real pause between, until done() holds or
// `seconds` of real time have passed. True when done() held.
bool RunUntil(const std::function<bool()>& done, const std::function<void()>& step, double seconds = 10);

}  // namespace qmtest
