#include "platform/net/recording_transport.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/base/run_loop.h"
#include "platform/foundation/shared.h"
#include "platform/net/curl_transport.h"
#include "platform/net/http_client.h"

namespace {

using net::HttpClient;
using net::RecordingTransport;
using net::ResponseReader;

class RecordedRequests : public ::testing::Test {
 protected:
  void TearDown() override {
    foundation::resetShared();
    foundation::RunLoop::main().resetForTest();
  }

  std::shared_ptr<RecordingTransport> http_ = std::make_shared<RecordingTransport>();
};

TEST_F(RecordedRequests, KeepsWhatWasSentAndAnswersOnTheMainLoop) {
  HttpClient client(ResponseReader::Raw, http_);
  client.setHeader("cookie", "sid=1");
  std::optional<net::Response> answer;
  client.postMultipart("http://h1/uploadimage/", {{"p", "x y"}}, {{"file", "head_1.jpg", "image/jpeg", "JPEG"}},
                       [&](const net::Response& response) { answer = response; });

  ASSERT_EQ(http_->requests().size(), 1u);
  const net::Request sent = http_->requests()[0];
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.headers.value("cookie"), "sid=1");
  EXPECT_TRUE(sent.headers.value("Content-Type").starts_with("multipart/form-data; boundary=Boundary+"));
  EXPECT_EQ(sent.fields, (net::FormFields{{"p", "x y"}}));
  ASSERT_EQ(sent.files.size(), 1u);
  EXPECT_EQ(sent.files[0].fileName, "head_1.jpg");
  EXPECT_NE(sent.body.find("\r\n\r\nJPEG\r\n"), std::string::npos);
  EXPECT_EQ(sent.timeout, HttpClient::kDefaultTimeout);

  auto call = http_->expect("uploadimage/");
  ASSERT_TRUE(call);
  EXPECT_TRUE(call.respond(200, {{"Set-Cookie", "sid=2"}}, "{}"));
  EXPECT_FALSE(answer) << "answers wait for the main loop";
  EXPECT_EQ(http_->pendingCount(), 0u);
  foundation::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->headers.value("set-cookie"), "sid=2");
  EXPECT_EQ(answer->body, "{}");
  EXPECT_FALSE(call.respond(200)) << "one answer per request";
}

TEST_F(RecordedRequests, ExpectTakesTheOldestMatchingRequestOnce) {
  HttpClient client(ResponseReader::Raw, http_);
  std::vector<std::string> order;
  const auto record = [&](std::string name) { return [&order, name](const net::Response&) { order.push_back(name); }; };
  client.postForm("http://h1/velqo/login/", {{"p", "1"}}, record("first login"));
  client.get("http://h2/sns/userinfo?access_token=t&openid=o&", record("userinfo"));
  client.postForm("http://h1/velqo/login/", {{"p", "2"}}, record("second login"));

  EXPECT_FALSE(http_->expect("velqo/logout/"));
  EXPECT_FALSE(http_->expect("velqo/logout/").respond(200)) << "an empty call answers nothing";
  auto first = http_->expect("velqo/login/");
  auto second = http_->expect("velqo/login/");
  auto info = http_->expect("sns/userinfo");
  ASSERT_TRUE(first && second && info);
  EXPECT_EQ(first.request().fields[0].second, "1");
  EXPECT_EQ(second.request().fields[0].second, "2");
  EXPECT_FALSE(http_->expect("velqo/login/")) << "both taken";

  second.respond(200);
  info.fail(net::Error::timedOut());
  first.respond(200);
  foundation::RunLoop::main().runUntilIdle();
  EXPECT_EQ(order, (std::vector<std::string>{"second login", "userinfo", "first login"}));
}

TEST_F(RecordedRequests, ReadersJudgeRecordedAnswersToo) {
  std::optional<net::Response> plain, json, failed;
  HttpClient(ResponseReader::RawTextPlain, http_).postForm("http://h/a", {}, [&](const net::Response& r) {
    plain = r;
  });
  HttpClient(ResponseReader::JsonTextPlain, http_).get("http://h/b", [&](const net::Response& r) { json = r; });
  HttpClient(ResponseReader::Raw, http_).get("http://h/c", [&](const net::Response& r) { failed = r; });
  http_->expect("/a").respond(200, {}, "body without a type");
  http_->expect("/b").respond(200, {{"Content-Type", "text/plain"}}, R"({"result":1})");
  http_->expect("/c").fail(net::Error::cannotConnect("refused"));
  foundation::RunLoop::main().runUntilIdle();

  ASSERT_TRUE(plain && json && failed);
  EXPECT_EQ(plain->error->code, net::kErrorUnacceptableContentType);
  EXPECT_EQ(json->json, (foundation::Value{{"result", 1}}));
  EXPECT_EQ(failed->error->code, net::kErrorCannotConnect);
}

TEST_F(RecordedRequests, AnInstalledTransportServesClientsUntilTheReset) {
  net::Transport::install(http_);
  HttpClient().get("http://h/x", {});
  EXPECT_EQ(http_->requests().size(), 1u);
  foundation::resetShared();
  EXPECT_NE(std::dynamic_pointer_cast<net::CurlTransport>(net::Transport::shared()), nullptr);
}

}  // namespace
