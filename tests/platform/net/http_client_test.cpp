#include "platform/net/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/curl_transport.h"
#include "platform/net/form_encoding.h"
#include "tests/platform/net/loopback_fixture.h"

namespace {

using net::HttpClient;
using net::ResponseReader;

// How long a held request or a waiting test waits at most for what must come: generous, as a
// loaded machine under ThreadSanitizer can starve a thread for seconds.
constexpr int kPatienceSeconds = 30;

// Sends one request and pumps the main loop until its completion has run.
class HttpClientLoopback : public Loopback {
 protected:
  net::Response await(const std::function<void(HttpClient::Completion)>& send) {
    std::optional<net::Response> result;
    send([&](const net::Response& response) { result = response; });
    EXPECT_TRUE(pumpUntil([&] { return result.has_value(); })) << "no completion";
    return result.value_or(net::Response{});
  }

  // Runs the main loop as the app does (run(), which waits while idle) until something stops
  // it. False if a watchdog had to, after kPatienceSeconds.
  static bool runMainLoop() {
    std::mutex mutex;
    std::condition_variable changed;
    bool returned = false;
    bool watchdogStopped = false;
    std::thread watchdog([&] {
      std::unique_lock lock(mutex);
      if (!changed.wait_for(lock, std::chrono::seconds(kPatienceSeconds), [&] { return returned; })) {
        watchdogStopped = true;
        foundation::RunLoop::main().stop();
      }
    });
    foundation::RunLoop::main().run();
    {
      std::lock_guard lock(mutex);
      returned = true;
    }
    changed.notify_all();
    watchdog.join();
    return !watchdogStopped;
  }
};

TEST_F(HttpClientLoopback, FormPostEscapesTheBodyAndCarriesHeadersBothWays) {
  std::string rawBody, contentType, cookie, decoded;
  server_.Post("/velqo/login/", [&](const httplib::Request& request, httplib::Response& response) {
    rawBody = request.body;
    contentType = request.get_header_value("Content-Type");
    cookie = request.get_header_value("cookie");
    decoded = request.get_param_value("p");
    response.set_header("Set-Cookie", "sid=1; path=/");
    response.set_header("Set-Cookie", "lang=zh");
    response.set_content(std::string("bin\0ary", 7), "application/octet-stream");
  });
  start();

  const std::string value = "a:/?&=;+!@#$()',* b%~中";
  HttpClient client;
  client.setHeader("cookie", "sid=0; path=/; HttpOnly");
  const auto response = await([&](auto done) { client.postForm(url("/velqo/login/"), {{"p", value}}, done); });

  ASSERT_TRUE(response.ok()) << response.error->description;
  EXPECT_EQ(rawBody, "p=a%3A%2F%3F%26%3D%3B%2B%21%40%23%24%28%29%27%2C%2A%20b%25~%E4%B8%AD");
  EXPECT_EQ(decoded, value);
  EXPECT_EQ(contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(cookie, "sid=0; path=/; HttpOnly") << "sent unchanged, attributes and all";
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.headers.value("set-cookie"), "sid=1; path=/, lang=zh");
  EXPECT_EQ(response.body, std::string("bin\0ary", 7)) << "the raw reader takes any type and any bytes";
}

TEST_F(HttpClientLoopback, NoCookieJarBetweenRequests) {
  std::vector<std::string> cookies;
  server_.Post("/set", [&](const httplib::Request& request, httplib::Response& response) {
    cookies.push_back(request.get_header_value("Cookie"));
    response.set_header("Set-Cookie", "sid=1");
  });
  start();
  HttpClient client;
  await([&](auto done) { client.postForm(url("/set"), {}, done); });
  await([&](auto done) { client.postForm(url("/set"), {}, done); });
  EXPECT_EQ(cookies, (std::vector<std::string>{"", ""}));
}

TEST_F(HttpClientLoopback, AHeaderValueCannotSmuggleFurtherLines) {
  std::string injected, cookie;
  server_.Get("/", [&](const httplib::Request& request, httplib::Response&) {
    injected = request.get_header_value("X-Injected");
    cookie = request.get_header_value("cookie");
  });
  start();
  HttpClient client;
  client.setHeader("cookie", "sid=1\r\nX-Injected: 1");
  const auto response = await([&](auto done) { client.get(url("/"), done); });
  ASSERT_TRUE(response.ok()) << response.error->description;
  EXPECT_EQ(injected, "");
  EXPECT_EQ(cookie, "") << "the broken field is left out whole";
}

TEST_F(HttpClientLoopback, MultipartSendsFieldsFirstThenFilesWithNamesAndTypes) {
  struct Part {
    std::string name, fileName, contentType, content;
  };
  std::vector<Part> parts;
  server_.Post("/uploadimage/",
               [&](const httplib::Request&, httplib::Response& response, const httplib::ContentReader& read) {
                 read(
                     [&](const httplib::MultipartFormData& header) {
                       parts.push_back({header.name, header.filename, header.content_type, ""});
                       return true;
                     },
                     [&](const char* data, size_t size) {
                       parts.back().content.append(data, size);
                       return true;
                     });
                 response.set_content(R"({"result":1})", "text/plain");
               });
  start();

  const std::string jpeg("\xFF\xD8\xFF\xE0\0\r\n--x\xFF\xD9", 12);
  HttpClient client(ResponseReader::RawTextPlain);
  const auto response = await([&](auto done) {
    client.postMultipart(url("/uploadimage/"), {{"p", "q&r=s 中"}, {"image_type", "1"}},
                         {{"file", "head_20160301100000.jpg", "image/jpeg", jpeg},
                          {"voice", "sound_20160301100000.mp3", "audio/mpeg", "ID3mp3"}},
                         done);
  });

  ASSERT_TRUE(response.ok()) << response.error->description;
  EXPECT_EQ(response.body, R"({"result":1})");
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0].name, "p");
  EXPECT_EQ(parts[0].content, "q&r=s 中") << "multipart fields go unescaped";
  EXPECT_EQ(parts[0].fileName, "");
  EXPECT_EQ(parts[1].name, "image_type");
  EXPECT_EQ(parts[2].name, "file");
  EXPECT_EQ(parts[2].fileName, "head_20160301100000.jpg");
  EXPECT_EQ(parts[2].contentType, "image/jpeg");
  EXPECT_EQ(parts[2].content, jpeg);
  EXPECT_EQ(parts[3].fileName, "sound_20160301100000.mp3");
  EXPECT_EQ(parts[3].contentType, "audio/mpeg");
  EXPECT_EQ(parts[3].content, "ID3mp3");
}

TEST_F(HttpClientLoopback, GetOfAnEscapedAddressReadsJson) {
  std::string token, openId, cookie;
  server_.Get("/sns/userinfo", [&](const httplib::Request& request, httplib::Response& response) {
    token = request.get_param_value("access_token");
    openId = request.get_param_value("openid");
    cookie = request.get_header_value("cookie");
    response.set_content(R"({"nickname":"小明","sex":1})", "text/plain; charset=utf-8");
  });
  start();

  HttpClient client(ResponseReader::JsonTextPlain);
  client.setHeader("cookie", "sid=9");
  const auto address = net::escapeURL(url("/sns/userinfo?access_token=a b&openid=中&"));
  const auto response = await([&](auto done) { client.get(address, done); });

  ASSERT_TRUE(response.ok()) << response.error->description;
  EXPECT_EQ(token, "a b");
  EXPECT_EQ(openId, "中");
  EXPECT_EQ(cookie, "sid=9");
  EXPECT_EQ(response.json, (foundation::Value{{"nickname", "小明"}, {"sex", 1}}));
}

TEST_F(HttpClientLoopback, ReadersAcceptOnlyWhatTheyShould) {
  const struct {
    const char* path;
    int status;
    const char* contentType;  // Null: no body and no content type.
    const char* body;
    ResponseReader reader;
    int error;  // 0: accepted.
  } cases[] = {
      {"/raw-html", 200, "text/html", "<p>", ResponseReader::Raw, 0},
      {"/raw-500", 500, "text/plain", "oops", ResponseReader::Raw, net::kErrorBadStatus},
      {"/raw-302", 302, "text/plain", "", ResponseReader::Raw, net::kErrorBadStatus},
      {"/raw-299", 299, "text/plain", "x", ResponseReader::Raw, 0},
      {"/plain-html", 200, "text/html", "<p>", ResponseReader::RawTextPlain, net::kErrorUnacceptableContentType},
      {"/plain-charset", 200, "Text/Plain; charset=utf-8", "x", ResponseReader::RawTextPlain, 0},
      {"/plain-none", 204, nullptr, "", ResponseReader::RawTextPlain, 0},
      {"/plain-html-404", 404, "text/html", "<p>", ResponseReader::RawTextPlain, net::kErrorBadStatus},
      {"/json-garbage", 200, "text/plain", "{\"a\":", ResponseReader::JsonTextPlain, net::kErrorNotJson},
      {"/json-scalar", 200, "text/plain", "42", ResponseReader::JsonTextPlain, net::kErrorNotJson},
      {"/json-empty", 200, "text/plain", "", ResponseReader::JsonTextPlain, net::kErrorNotJson},
      {"/json-array", 200, "text/plain", "[1]", ResponseReader::JsonTextPlain, 0},
      {"/json-type", 200, "application/json", "{}", ResponseReader::JsonTextPlain, net::kErrorUnacceptableContentType},
  };
  for (const auto& c : cases) {
    server_.Get(c.path, [&c](const httplib::Request&, httplib::Response& response) {
      response.status = c.status;
      if (c.contentType) response.set_content(c.body, c.contentType);
    });
  }
  start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    HttpClient client(c.reader);
    const auto response = await([&](auto done) { client.get(url(c.path), done); });
    EXPECT_EQ(response.error ? response.error->code : 0, c.error);
    EXPECT_EQ(response.status, c.status) << "the refused response stays readable";
  }
}

// Holds requests until released; each waits at most kPatienceSeconds, so a failing test cannot
// hang the server.
class HeldRequests {
 public:
  void hold() {
    std::unique_lock lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::seconds(kPatienceSeconds), [this] { return released_; });
  }
  bool awaitArrival(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(kPatienceSeconds), [&] { return arrived_ >= count; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrived_ = 0;
  bool released_ = false;
};

class HttpClientStalls : public HttpClientLoopback {
 protected:
  void onTearDown() override { held_.release(); }
  HeldRequests held_;
};

TEST_F(HttpClientStalls, ASilentServerTimesOut) {
  server_.Post("/silent", [&](const httplib::Request&, httplib::Response&) { held_.hold(); });
  start();
  HttpClient client;
  client.setTimeout(0.2);
  const auto started = std::chrono::steady_clock::now();
  const auto response = await([&](auto done) { client.postForm(url("/silent"), {{"p", "x"}}, done); });
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(response.error->code, net::kErrorTimedOut);
  EXPECT_GE(took, 0.2);
  EXPECT_LT(took, kPatienceSeconds / 3) << "its own time-out, long before the held answer or the default's minute";
}

TEST_F(HttpClientLoopback, TheTimeOutCountsIdleTimeNotTheWhole) {
  // A byte every 20 ms for half a second longer than the time-out: the whole lasts longer than
  // the time-out whatever the load, and a pause as long as the time-out takes a stall of 150 gaps.
  constexpr double kTimeOut = 3.0;
  constexpr double kWhole = kTimeOut + 0.5;
  std::atomic<size_t> trickled{0};
  server_.Get("/trickle", [&](const httplib::Request&, httplib::Response& response) {
    const auto started = std::chrono::steady_clock::now();
    response.set_chunked_content_provider("text/plain", [&, started](size_t, httplib::DataSink& sink) {
      if (std::chrono::steady_clock::now() - started > std::chrono::duration<double>(kWhole)) {
        sink.done();
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // The trickle itself.
        sink.write("x", 1);
        ++trickled;
      }
      return true;
    });
  });
  start();
  HttpClient client(ResponseReader::RawTextPlain);
  client.setTimeout(kTimeOut);
  const auto started = std::chrono::steady_clock::now();
  const auto response = await([&](auto done) { client.get(url("/trickle"), done); });
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_TRUE(response.ok()) << response.error->description;
  EXPECT_GT(took, kWhole);
  EXPECT_EQ(response.body, std::string(trickled.load(), 'x')) << "every byte, none lost to the time-out";
}

TEST_F(HttpClientLoopback, ARefusedConnectionFailsWithNoConnection) {
  // A bound socket that never listens: connecting to it is refused at once.
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(socket, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/velqo/login/";

  HttpClient client;
  const auto response = await([&](auto done) { client.postForm(refused, {{"p", "x"}}, done); });
  ::close(socket);
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(response.error->code, net::kErrorCannotConnect);
  EXPECT_EQ(response.status, 0);
}

TEST_F(HttpClientLoopback, CompletionsWaitForTheMainLoop) {
  server_.Get("/ok",
              [](const httplib::Request&, httplib::Response& response) { response.set_content("ok", "text/plain"); });
  start();
  bool called = false;
  HttpClient().get(url("/ok"), [&](const net::Response&) { called = true; });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kPatienceSeconds);
  while (!foundation::RunLoop::main().hasReadyWork() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(foundation::RunLoop::main().hasReadyWork()) << "the response never arrived";
  EXPECT_FALSE(called) << "delivered while nobody pumped the main loop";
  foundation::RunLoop::main().runOnce();
  EXPECT_TRUE(called);
}

TEST_F(HttpClientLoopback, AnswersReachAMainLoopThatWaitsInRun) {
  server_.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(request.get_param_value("n"), "text/plain");
  });
  start();
  std::vector<std::string> answers;
  std::size_t wanted = 0;
  const auto post = [&](const std::string& n) {
    ++wanted;
    HttpClient().postForm(url("/echo"), {{"n", n}}, [&](const net::Response& response) {
      answers.push_back(response.body);
      if (answers.size() == wanted) foundation::RunLoop::main().stop();
    });
  };
  post("1");
  ASSERT_TRUE(runMainLoop());
  post("2");
  post("3");
  ASSERT_TRUE(runMainLoop());
  std::sort(answers.begin(), answers.end());  // the last two in either order
  EXPECT_EQ(answers, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(HttpClientStalls, ATimeOutReachesAMainLoopThatWaitsInRun) {
  server_.Post("/silent", [&](const httplib::Request&, httplib::Response&) { held_.hold(); });
  start();
  HttpClient client;
  client.setTimeout(0.2);
  std::optional<net::Response> result;
  client.postForm(url("/silent"), {{"p", "x"}}, [&](const net::Response& response) {
    result = response;
    foundation::RunLoop::main().stop();
  });
  ASSERT_TRUE(runMainLoop());
  ASSERT_TRUE(result.has_value() && result->error);
  EXPECT_EQ(result->error->code, net::kErrorTimedOut);
}

TEST_F(HttpClientStalls, AWaitingRequestLeavesTheWorkerAsleep) {
  server_.Post("/silent", [&](const httplib::Request&, httplib::Response&) { held_.hold(); });
  start();
  auto transport = std::make_shared<net::CurlTransport>();
  HttpClient client(ResponseReader::Raw, transport);
  client.setTimeout(0.3);
  const auto before = transport->workerWakeUps();
  const auto response = await([&](auto done) { client.postForm(url("/silent"), {{"p", "x"}}, done); });
  ASSERT_TRUE(response.error);
  EXPECT_EQ(response.error->code, net::kErrorTimedOut);
  // A few for the connection and the time-out; a worker polling curl's timer wakes thousands of times.
  EXPECT_LT(transport->workerWakeUps() - before, 20u);
}

TEST_F(HttpClientStalls, RequestsRunAtOnceAndEachGetsItsOwnAnswer) {
  constexpr int kRequests = 4;  // Below the test server's listen backlog and thread count.
  server_.Post("/echo", [&](const httplib::Request& request, httplib::Response& response) {
    held_.hold();
    response.set_content(request.get_param_value("n"), "text/plain");
  });
  start();
  std::vector<std::string> answers(kRequests);
  int finished = 0;
  for (int i = 0; i < kRequests; ++i) {
    HttpClient().postForm(url("/echo"), {{"n", std::to_string(i)}}, [&, i](const net::Response& response) {
      answers[i] = response.body;
      ++finished;
    });
  }
  ASSERT_TRUE(held_.awaitArrival(kRequests)) << "the requests did not run side by side";
  held_.release();
  ASSERT_TRUE(pumpUntil([&] { return finished == kRequests; }));
  for (int i = 0; i < kRequests; ++i) EXPECT_EQ(answers[i], std::to_string(i));
}

TEST_F(HttpClientStalls, DestroyingTheTransportAbandonsWhatIsRunning) {
  server_.Post("/silent", [&](const httplib::Request&, httplib::Response&) { held_.hold(); });
  start();
  auto transport = std::make_shared<net::CurlTransport>();
  bool called = false;
  HttpClient(ResponseReader::Raw, transport).postForm(url("/silent"), {}, [&](const net::Response&) { called = true; });
  ASSERT_TRUE(held_.awaitArrival(1));
  const auto started = std::chrono::steady_clock::now();
  transport.reset();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), kPatienceSeconds / 3)
      << "long before the held answer";
  foundation::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(called);
}

}  // namespace
