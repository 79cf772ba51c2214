#include "demo/appserver/LoopbackAppServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>

#include "app/shell/AppSettings.h"

namespace demo {
namespace {

// The parts of a multipart form in the order they arrived.
std::vector<net::FilePart> readMultipart(const httplib::ContentReader& reader) {
  std::vector<net::FilePart> parts;
  reader(
      [&](const httplib::MultipartFormData& header) {
        parts.push_back({header.name, header.filename, header.content_type, {}});
        return true;
      },
      [&](const char* data, std::size_t length) {
        if (!parts.empty()) parts.back().data.append(data, length);
        return true;
      });
  return parts;
}

std::vector<net::FilePart> readForm(const httplib::ContentReader& reader) {
  std::string body;
  reader([&](const char* data, std::size_t length) {
    body.append(data, length);
    return true;
  });
  std::vector<net::FilePart> parts;
  for (auto& [name, value] : decodeForm(body)) parts.push_back({std::move(name), {}, {}, std::move(value)});
  return parts;
}

// The app's path: what follows the host's "/", so "//velqo/shake" is "/velqo/shake".
std::string appPath(const std::string& path) { return path.starts_with('/') ? path.substr(1) : path; }

std::string_view urlQuery(const std::string& target) {
  const auto mark = target.find('?');
  return mark == std::string::npos ? std::string_view() : std::string_view(target).substr(mark + 1);
}

void write(const ServerReply& reply, httplib::Response& response) {
  response.status = reply.status;
  if (!reply.setCookie.empty()) response.set_header("Set-Cookie", reply.setCookie);
  response.set_content(reply.body, reply.contentType.c_str());
}

// The library reads a request's first lines through function-local statics (its set of methods,
// its Range patterns): the worker of the process's first request makes them, and later workers
// find them made through a check ThreadSanitizer cannot see, the library being uninstrumented.
// One request the library answers by itself (no handler of ours serves OPTIONS), answered before
// any other, orders them before every later request.
void orderLibraryStatics(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(30);
  client.Options("/", {{"Range", "bytes=0-0"}});
}

}  // namespace

std::unique_ptr<LoopbackAppServer> LoopbackAppServer::start(Options options) {
  std::unique_ptr<LoopbackAppServer> server(new LoopbackAppServer());
  server->options_ = options;
  for (std::size_t i = 0; i < server->servers_.size(); ++i) {
    if (!server->listen(i, options.ports[i])) return nullptr;
  }
  orderLibraryStatics(server->ports_[0]);
  return server;
}

bool LoopbackAppServer::listen(std::size_t index, int port) {
  auto server = std::make_unique<httplib::Server>();
  if (!options_.keepAlive) server->set_keep_alive_max_count(1);
  // A reply goes out as two writes (head, then body): without this the body waits for the
  // client's delayed acknowledgement of the head.
  server->set_tcp_nodelay(true);
  const int host = static_cast<int>(index) + 1;
  server->Post(".*", [this, host](const httplib::Request& request, httplib::Response& response,
                                  const httplib::ContentReader& reader) {
    auto parts = request.is_multipart_form_data() ? readMultipart(reader) : readForm(reader);
    write(answer(ServerRequest::read(host, "POST", appPath(request.path), request.get_header_value("cookie"),
                                     std::move(parts), urlQuery(request.target))),
          response);
  });
  server->Get(".*", [this, host](const httplib::Request& request, httplib::Response& response) {
    write(answer(ServerRequest::read(host, "GET", appPath(request.path), request.get_header_value("cookie"), {},
                                     urlQuery(request.target))),
          response);
  });
  // The library listens with a backlog of five, and each request comes on a new connection: a
  // burst of them on a loaded machine fills the queue, and the connections left out wait out
  // TCP's retries (seconds each). Listening again on the bound socket takes the system's backlog.
  // The library's own options share the port with any other listener of this user
  // (SO_REUSEPORT): a second server would start on ports a first one still holds, and the
  // system would hand some connections to the first. Only ports left in TIME_WAIT are reused.
  auto listeningSocket = std::make_shared<int>(-1);
  server->set_socket_options([listeningSocket](int socket) {
    const int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    *listeningSocket = socket;
  });
  const int bound = port == 0 ? server->bind_to_any_port("127.0.0.1") : server->bind_to_port("127.0.0.1", port);
  if (port == 0 ? bound <= 0 : !bound) return false;
  if (*listeningSocket >= 0 && ::listen(*listeningSocket, SOMAXCONN) != 0) return false;
  ports_[index] = port == 0 ? bound : port;
  hosts_[index] = "http://127.0.0.1:" + std::to_string(ports_[index]) + "/";
  listeners_[index] = std::thread([listening = server.get()] { listening->listen_after_bind(); });
  // A stop() before the listener runs would be lost, and the destructor would wait for good.
  // Generous: a loaded machine under ThreadSanitizer can take seconds to start a thread.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!server->is_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const bool running = server->is_running();
  servers_[index] = std::move(server);
  return running;
}

LoopbackAppServer::~LoopbackAppServer() {
  for (auto& server : servers_) {
    if (server) server->stop();
  }
  for (auto& listener : listeners_) {
    if (listener.joinable()) listener.join();
  }
}

void LoopbackAppServer::on(std::string path, Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_[std::move(path)] = std::move(handler);
}

bool LoopbackAppServer::handles(std::string_view path) const {
  std::lock_guard lock(mutex_);
  return handlers_.find(path) != handlers_.end();
}

void LoopbackAppServer::installAsAppServer() const {
  AppSettings settings = *AppSettings::current();
  settings.appServer.hosts = hosts_;
  AppSettings::setCurrent(std::move(settings));
}

std::vector<ServerRequest> LoopbackAppServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t LoopbackAppServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return requestCount_;
}

ServerReply LoopbackAppServer::answer(ServerRequest request) {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    ++requestCount_;
    if (const auto found = handlers_.find(request.path); found != handlers_.end()) handler = found->second;
    if (options_.keepRequests) requests_.push_back(request);
  }
  if (!handler) return ServerReply::raw("no handler for " + request.path, 404);
  return handler(request);
}

}  // namespace demo
