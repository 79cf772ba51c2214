#include "platform/testing/counting_transport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/net/recording_transport.h"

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

}  // namespace
