#include "servicecore/source/http/http_C.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "platform/base/clock.h"
#include "platform/base/virtual_clock.h"

namespace {

using namespace std::string_literals;

// 2016-03-01 02:00:00 UTC, a Tuesday.
class HttpTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC0", 1);
    tzset();
    clock_ = std::make_shared<foundation::VirtualClock>(1456797600.0);
    foundation::setClock(clock_);
  }
  void TearDown() override {
    clock_->shutdown();
    foundation::setClock(nullptr);
  }

  static std::string build(const HttpRequest& request) {
    std::string text;
    EXPECT_EQ(request.BuildRequest(text), 0);
    return text;
  }

  std::shared_ptr<foundation::VirtualClock> clock_;
};

TEST_F(HttpTextTest, ABareRequestGetsTheDefaultConnectionTypeAndLength) {
  HttpRequest request;
  request.SetMethod(HTTP_METHOD_GET);
  request.SetURI("/2015-03-26/Corp/marisovela/Download/Attach?sig=AB");
  EXPECT_EQ(build(request),
            "GET /2015-03-26/Corp/marisovela/Download/Attach?sig=AB HTTP/1.1\r\n"
            "Date:Tue Mar  1 02:00:00 2016\r\n"
            "Connection:close\r\n"
            "Content-Type:text/plain\r\n"
            "Content-Length:0\r\n"
            "\r\n");
}

TEST_F(HttpTextTest, HeadersAreWrittenInTheirFixedOrderWhateverTheSettingOrder) {
  HttpRequest request;
  request.SetContentData("{ 'type':'1','version':'7'}", -1);
  request.SetZqkParams("p=1");
  request.SetConnection("keep-alive");
  request.SetAcceptRanges("bytes");
  request.SetContentRange("bytes 0-9/10");
  request.SetRange("bytes=0-");
  request.SetAgentData("velqo");
  request.SetHost("10.0.0.8:8090");
  request.SetAuthorizationData("c2ln");
  request.SetAccept("application/json");
  request.SetContentType("application/octet-stream");
  request.SetUserAgentData("not written");
  request.SetMethod(HTTP_METHOD_POST);
  request.SetURI("/up");
  EXPECT_EQ(build(request),
            "POST /up HTTP/1.1\r\n"
            "Date:Tue Mar  1 02:00:00 2016\r\n"
            "Accept:application/json\r\n"
            "Authorization:c2ln\r\n"
            "Host:10.0.0.8:8090\r\n"
            "Agent:velqo\r\n"
            "Range:bytes=0-\r\n"
            "Content-Range:bytes 0-9/10\r\n"
            "Accept-Ranges:bytes\r\n"
            "zqk_params:p=1\r\n"
            "Connection:keep-alive\r\n"
            "Content-Type:application/octet-stream\r\n"
            "Content-Length:27\r\n"
            "\r\n"
            "{ 'type':'1','version':'7'}");
}

TEST_F(HttpTextTest, TheLengthOnlyMarkerAnnouncesTheBodyWithoutCarryingIt) {
  HttpRequest request;
  request.SetMethod(HTTP_METHOD_PUT);
  request.SetURI("/file");
  request.SetContentData("trestclient(NODATAONLYLENTH)", 5000);
  const std::string text = build(request);
  EXPECT_TRUE(text.ends_with("Content-Length:5000\r\n\r\n"));
  EXPECT_EQ(text.find("NODATA"), std::string::npos);
}

TEST_F(HttpTextTest, BinaryBodiesAreCopiedByLength) {
  HttpRequest request;
  request.SetMethod(HTTP_METHOD_POST);
  request.SetURI("/b");
  request.SetContentData("a\0b\0c", 5);
  EXPECT_TRUE(build(request).ends_with("Content-Length:5\r\n\r\na\0b\0c"s));
  EXPECT_EQ(request.GetContentLength(), 5);
}

TEST_F(HttpTextTest, AnEmptyBodyIsNoBody) {
  HttpRequest request;
  request.SetContentData("ignored", 0);
  EXPECT_EQ(request.GetContentData(), nullptr);
  EXPECT_EQ(request.GetContentLength(), 0);
}

TEST_F(HttpTextTest, ARequestNeedsAMethodAndAURI) {
  HttpRequest request;
  std::string text = "left over";
  EXPECT_EQ(request.BuildRequest(text), -1);
  EXPECT_TRUE(text.empty());
  request.SetMethod(7);
  EXPECT_EQ(request.BuildRequest(text), -1) << "an unknown method is not set";
  request.SetMethod(HTTP_METHOD_DELETE);
  EXPECT_EQ(request.BuildRequest(text), -2);
  request.SetURI("/d");
  EXPECT_EQ(request.BuildRequest(text), 0);
  EXPECT_TRUE(text.starts_with("DELETE /d HTTP/1.1\r\n"));
}

TEST_F(HttpTextTest, ValuesAreTrimmedAndTheLastSettingWins) {
  HttpRequest request;
  request.SetHost(" \tfirst\t ");
  request.SetHost("\t second.example:80 \r\n");
  EXPECT_STREQ(request.GetHost(), "second.example:80");
  request.SetAccept(nullptr);
  EXPECT_EQ(request.GetAccept(), nullptr);
  request.SetURI(" /spaced ");
  request.SetMethod(HTTP_METHOD_GET);
  EXPECT_TRUE(build(request).starts_with("GET  /spaced  HTTP/1.1\r\n")) << "URIs are not trimmed";
}

int parse(HttpResponse& response, const std::string& text) {
  return response.Parse(text.data(), text.size());
}

TEST_F(HttpTextTest, AResponseGivesStatusHeadersAndBody) {
  HttpResponse response;
  ASSERT_EQ(parse(response,
                  "HTTP/1.1 206 Partial Content\r\n"
                  "content-type: application/json\r\n"
                  "CONTENT-LENGTH: 5\r\n"
                  "Content-Range: bytes 0-4/10\r\n"
                  "accept-ranges:bytes\r\n"
                  "User-Agent: peer\r\n"
                  "X-Up-Calling-Line-ID: 13800000000\r\n"
                  "\r\n"
                  "hello-and-more"),
            0);
  EXPECT_EQ(response.GetStatusCode(), 206);
  EXPECT_STREQ(response.GetContentType(), "application/json");
  EXPECT_EQ(response.GetContentLength(), 5);
  EXPECT_STREQ(response.GetContentData(), "hello");
  EXPECT_STREQ(response.GetContentRange(), "bytes 0-4/10");
  EXPECT_STREQ(response.GetAcceptRanges(), "bytes");
  EXPECT_STREQ(response.GetUserAgentData(), "peer");
  EXPECT_STREQ(response.GetMobileNumData(), "13800000000");
}

TEST_F(HttpTextTest, ParseErrors) {
  const std::string head1024 =
      "HTTP/1.1 200 OK\r\nX:" + std::string(1024 - 17 - 2 - 4, 'a') + "\r\n\r\n";
  ASSERT_EQ(head1024.size(), 1024u);
  const std::string head1025 =
      "HTTP/1.1 200 OK\r\nX:" + std::string(1025 - 17 - 2 - 4, 'a') + "\r\n\r\n";
  const struct {
    const char* name;
    std::string text;
    int result;
  } cases[] = {
      {"unknown status", "HTTP/1.1 299 Fine\r\n\r\n", -3},
      {"status beyond the table", "HTTP/1.1 600 X\r\n\r\n", -3},
      {"511 is known", "HTTP/1.1 511 Illegal User Status\r\n\r\n", 0},
      {"no status", "hello\r\n\r\n", -3},
      {"no blank line", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n", -5},
      {"head of 1024 bytes", head1024, 0},
      {"head of 1025 bytes", head1025, -6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResponse response;
    EXPECT_EQ(parse(response, c.text), c.result);
  }
  HttpResponse response;
  EXPECT_EQ(response.Parse(nullptr, 0), -1);
}

TEST_F(HttpTextTest, AFailedParseChangesNothing) {
  HttpResponse response;
  ASSERT_EQ(parse(response, "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok"), 0);
  const std::string tooLong =
      "HTTP/1.1 404 Not Found\r\nConnection: keep\r\nX:" + std::string(1100, 'a') + "\r\n\r\n";
  EXPECT_EQ(parse(response, tooLong), -6);
  EXPECT_EQ(parse(response, "HTTP/1.1 299 X\r\nConnection: other\r\n\r\n"), -3);
  EXPECT_EQ(response.GetStatusCode(), 200);
  EXPECT_STREQ(response.GetConnection(), "close");
  EXPECT_STREQ(response.GetContentData(), "ok");
}

TEST_F(HttpTextTest, WithoutALengthTheBodyEndsAtTheFirstZeroByte) {
  HttpResponse response;
  const std::string text = "HTTP/1.1 200 OK\r\n\r\nbody\0tail"s;
  ASSERT_EQ(parse(response, text), 0);
  EXPECT_STREQ(response.GetContentData(), "body");
  EXPECT_EQ(response.GetContentLength(), 4);
}

TEST_F(HttpTextTest, AShortBodyIsKeptAsReceivedAndNeverReadPastTheSize) {
  HttpResponse response;
  const std::string text = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcdEXTRA";
  ASSERT_EQ(response.Parse(text.data(), text.size() - 5), 0);
  EXPECT_STREQ(response.GetContentData(), "abcd");
  EXPECT_EQ(response.GetContentLength(), 4);
}

TEST_F(HttpTextTest, ALoneCarriageReturnEndsALineWithoutReadingIt) {
  HttpResponse response;
  ASSERT_EQ(parse(response, "HTTP/1.1 200 OK\r\nAgent: a\rXRange: r\r\nHost: h\r\n\r\n"), 0);
  EXPECT_EQ(response.GetAgentData(), nullptr);
  EXPECT_STREQ(response.GetRange(), "r");
  EXPECT_EQ(response.GetHost(), nullptr) << "Host is not read from answers";
}

}  // namespace
