// Requests per second to the loopback application server: through NetWorkConnect (fixed
// parameters, scrambling, the form, the libcurl transport, delivery on the main loop,
// unscrambling and JSON) against bare libcurl posts of the same bodies to the same server, in
// the same run, one request at a time each, turn about. "slowdown" is NetWorkConnect's time
// per request over curl's.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <string>

#include "app/shell/net/NetWorkConnect.h"
#include "demo/appserver/LoopbackAppServer.h"
#include "platform/base/run_loop.h"
#include "platform/foundation/shared.h"
#include "platform/net/form_encoding.h"

namespace {

using demo::LoopbackAppServer;
using demo::ServerReply;
using demo::ServerRequest;
using Clock = std::chrono::steady_clock;

constexpr const char* kPath = "velqo/friendlist";

const foundation::Value& parameters() {
  static const foundation::Value value{{"user_id", "10086"}, {"page", 1}, {"nick_name", "小明"}};
  return value;
}

// One request through the app's client, waited for on the main loop.
bool postThroughClient() {
  bool answered = false;
  NetWorkConnect::manager()->postDataWith(parameters(), kPath, [&](const foundation::Value& reply, const auto&) {
    answered = reply.is_object();
    foundation::RunLoop::main().stop();
  });
  foundation::RunLoop::main().run();
  return answered;
}

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

void BM_NetWorkConnectAgainstCurl(benchmark::State& state) {
  LoopbackAppServer::Options options;
  options.keepAlive = true;
  options.keepRequests = false;
  auto server = LoopbackAppServer::start(options);
  if (!server) return state.SkipWithError("no loopback server");
  server->installAsAppServer();
  server->on(kPath, [](const ServerRequest&) {
    return ServerReply::json({{"result", 1}, {"msg", "成功"}, {"list", foundation::Value::array()}});
  });

  // The same body the client sends (its "time" may be a second older).
  const std::string scrambled =
      foundation::textOf(foundation::get(NetWorkConnect::manager()->getBase64(parameters()), "p"));
  const std::string body = net::encodeForm({{"p", scrambled}});
  const std::string url = NetWorkConnect::hostForPath(kPath) + kPath;
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* easy = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &discard);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);

  // Both connections are open before timing starts.
  if (!postThroughClient() || curl_easy_perform(easy) != CURLE_OK) {
    state.SkipWithError("the loopback server does not answer");
  }
  Clock::duration throughClient{}, throughCurl{};
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!postThroughClient()) state.SkipWithError("the client got no reply");
    const auto middle = Clock::now();
    if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("curl got no reply");
    throughClient += middle - start;
    throughCurl += Clock::now() - middle;
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);

  const double requests = static_cast<double>(state.iterations());
  const double clientRate = requests / std::chrono::duration<double>(throughClient).count();
  const double curlRate = requests / std::chrono::duration<double>(throughCurl).count();
  state.counters["client_rps"] = clientRate;
  state.counters["curl_rps"] = curlRate;
  state.counters["slowdown"] = curlRate / clientRate;
  foundation::resetShared();  // the client's transport goes before the server
  foundation::RunLoop::main().resetForTest();
}
BENCHMARK(BM_NetWorkConnectAgainstCurl)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
