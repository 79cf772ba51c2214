#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "demo/appserver/ServerExchange.h"

namespace httplib {
class Server;
}  // namespace httplib

namespace demo {

// A stand-in for the application server over real HTTP on 127.0.0.1: four listeners for the
// four hosts, each reading "p" with the scrambler and handing the request to the handler
// installed for its exact path (on whichever host it arrives); the handler's reply goes back
// as it says (scrambled JSON, a cookie, a status). A path without a handler gets 404.
//
//   auto server = LoopbackAppServer::start();
//   server->installAsAppServer();
//   server->on("velqo/login/", [](const ServerRequest& request) {
//     return ServerReply::json({{"result", 1}}, "sid=1");
//   });
//
// Handlers run on the server's threads, any number at once: they must not touch the main
// loop's objects. Everything here is thread-safe. The destructor stops the listeners and waits
// for running handlers, so a handler that blocks must be released first.
class LoopbackAppServer {
 public:
  using Handler = std::function<ServerReply(const ServerRequest&)>;

  struct Options {
    // 0 lets the system choose.
    std::array<int, 4> ports{};
    // Keep connections open between requests (else each carries one request, so the server
    // never waits on an idle connection when it stops).
    bool keepAlive = false;
    // Keep every request for requests() (benchmarks turn it off).
    bool keepRequests = true;
  };

  // Null when a listener cannot be bound.
  static std::unique_ptr<LoopbackAppServer> start(Options options);
  static std::unique_ptr<LoopbackAppServer> start() { return start(Options()); }
  ~LoopbackAppServer();
  LoopbackAppServer(const LoopbackAppServer&) = delete;
  LoopbackAppServer& operator=(const LoopbackAppServer&) = delete;

  // Replaces the handler of that path.
  void on(std::string path, Handler handler);
  // Whether a handler answers that path.
  bool handles(std::string_view path) const;

  // "http://127.0.0.1:<port>/" of each host, in host order.
  const std::array<std::string, 4>& hosts() const { return hosts_; }
  // Puts these hosts into the app's settings in force.
  void installAsAppServer() const;

  // Every request so far, in arrival order.
  std::vector<ServerRequest> requests() const;
  std::size_t requestCount() const;

 private:
  LoopbackAppServer() = default;
  bool listen(std::size_t index, int port);
  ServerReply answer(ServerRequest request);

  Options options_;
  std::array<int, 4> ports_{};
  std::array<std::string, 4> hosts_;
  std::array<std::unique_ptr<httplib::Server>, 4> servers_;
  std::array<std::thread, 4> listeners_;

  mutable std::mutex mutex_;
  std::map<std::string, Handler, std::less<>> handlers_;
  std::vector<ServerRequest> requests_;
  std::size_t requestCount_ = 0;
};

}  // namespace demo
