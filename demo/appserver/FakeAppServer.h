#pragma once

#include <deque>
#include <string_view>
#include <vector>

#include "demo/appserver/ServerExchange.h"
#include "platform/foundation/value.h"
#include "platform/net/recording_transport.h"

namespace demo {

// One request of the app to the application server, caught by FakeAppServer and answered when
// the test says so. False when expect() found none; answering it then does nothing.
class FakeRequest : public ServerRequest {
 public:
  explicit operator bool() const { return static_cast<bool>(call_); }

  // Answers with the value as scrambled JSON (200, "text/plain"), with a cookie when given.
  bool reply(const foundation::Value& json, std::string setCookie = {});
  bool reply(const ServerReply& reply);
  bool fail(net::Error error);

 private:
  friend class FakeAppServer;
  net::RecordingTransport::Call call_;
};

// The application server for screen tests, over the harness's recording transport: it reads
// the app's requests as the server does (the host by the address, "p" unscrambled) and answers
// them with scrambled JSON, as the test says.
//
//   demo::FakeAppServer server(h.http());
//   auto& request = server.expect("velqo/login/");
//   EXPECT_EQ(request.param("mobile"), "13800138000");
//   request.reply({{"result", 0}, {"msg", "密码错误"}});
//
// The hosts are those of the app's settings at the time of expect(). Test thread only.
class FakeAppServer {
 public:
  explicit FakeAppServer(net::RecordingTransport& http) : http_(http) {}

  // The oldest request to that exact path (on whichever host) not taken yet. The reference
  // stays valid as long as the server.
  FakeRequest& expect(std::string_view path);
  // Every request sent to that exact path so far, taken or not, answered or not, in order.
  std::vector<ServerRequest> sent(std::string_view path) const;

 private:
  net::RecordingTransport& http_;  // Not owned: the harness's, which outlives the test's server.
  std::deque<FakeRequest> taken_;
};

}  // namespace demo
