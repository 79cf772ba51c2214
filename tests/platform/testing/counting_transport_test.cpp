#include "platform/testing/counting_transport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/recording_transport.h"
#include "platform/testing/harness.h"

namespace {

TEST(CountingTransport, OnlyLoopbackHostsCount) {
  struct Row {
    const char* url;
    bool loopback;
  };
  for (const Row& row : {Row{"http://127.0.0.1:8080/velqo/login", true}, Row{"http://localhost/x", true},
                         Row{"https://127.8.0.3", true}, Row{"http://[::1]:99/y", true},
                         Row{"http://img/p.jpg", false}, Row{"http://img.velqo.cn/7.png", false},
                         Row{"http://127.0.0.1.example.com/", false}, Row{"http://user@127.0.0.1/", true},
                         Row{"http://localhost.example.com/", false}, Row{"127.0.0.1/no-scheme", false}}) {
    EXPECT_EQ(testkit::CountingTransport::isLoopbackUrl(row.url), row.loopback) << row.url;
  }
}

TEST(CountingTransport, AnOutsideHostFailsAtOnceWithoutReachingTheInnerTransport) {
  auto inner = std::make_shared<net::RecordingTransport>();
  testkit::CountingTransport transport(inner);
  std::optional<net::Response> answered;
  net::Request request;
  request.method = "GET";
  request.url = "http://img/p.jpg";
  transport.send(request, [&](net::Response response) { answered = std::move(response); });
  ASSERT_TRUE(answered);
  EXPECT_FALSE(answered->ok());
  EXPECT_TRUE(inner->requests().empty());
  EXPECT_EQ(transport.inFlight(), 0);

  request.url = "http://127.0.0.1:1/a";
  transport.send(request, [](net::Response) {});
  EXPECT_EQ(inner->requests().size(), 1u);
  EXPECT_EQ(transport.inFlight(), 1);
  ASSERT_TRUE(inner->expect("/a").fail(net::Error::timedOut()));
  EXPECT_EQ(transport.inFlight(), 0);
}

// On the clock, the request without an answer fails when the main loop's clock passes its
// time-out, not before; its late answer is dropped. Answered in time, nothing more comes.
TEST(CountingTransport, OnTheClockAnUnansweredRequestTimesOutWhenTheClockPassesItsTimeOut) {
  testkit::Harness h;
  auto inner = std::make_shared<net::RecordingTransport>();
  testkit::CountingTransport transport(inner);
  transport.timeOutOnTheClock(true);
  std::vector<std::string> answers;  // the address's last part and the error code
  net::Request request;
  request.method = "GET";
  request.timeout = 60;
  for (const char* name : {"slow", "quick"}) {
    request.url = std::string("http://127.0.0.1:1/") + name;
    transport.send(request, [&answers, name](net::Response response) {
      answers.push_back(std::string(name) + ":" + std::to_string(response.error ? response.error->code : 0));
    });
  }
  ASSERT_TRUE(inner->expect("/quick").respond(200));
  h.advance(59.9);
  EXPECT_EQ(answers, std::vector<std::string>{"quick:0"});
  EXPECT_EQ(transport.inFlight(), 1);
  h.advance(0.1);
  EXPECT_EQ(answers, (std::vector<std::string>{"quick:0", "slow:" + std::to_string(net::kErrorTimedOut)}));
  EXPECT_EQ(transport.inFlight(), 0);
  ASSERT_TRUE(inner->expect("/slow").respond(200));
  h.advance(60);
  EXPECT_EQ(answers.size(), 2u) << "the late answer is dropped, and the answered one has no time-out";
}

}  // namespace
