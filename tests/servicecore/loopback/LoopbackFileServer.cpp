/*
 * Runs an HTTP server and a UDP echo for tests, each on a thread of its own that its destructor
 * stops and joins. The HTTP constructor installs the routes, binds a free port, starts the
 * listener and returns only once it is running, so a client may connect at once. Each route
 * handler first records the request, then works on the maps that the setters fill and the getters
 * copy from, all under one lock. The echo keeps its replies in a queue ordered by due time, which
 * only its thread touches.
 */
#include "tests/servicecore/loopback/LoopbackFileServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <memory>
#include <utility>


namespace {

constexpr time_t kPatienceSeconds = 60;

// The offset is sent as quoted text, not as a number: status "000000" with 10 bytes gives
// {"statusCode":"000000","offset":"10"}.
std::string uploadAnswer(const std::string& status, std::size_t offset) {
  return "{\"statusCode\":\"" + status + "\",\"offset\":\"" + std::to_string(offset) + "\"}";
}

// The upper-case hex MD5 digest the server expects as "sig".
std::string expectedSignature(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  // Each byte gives two digits, high half first: 0x3F becomes "3F". An MD5 digest of 16 bytes thus
  // gives 32 characters.
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

std::string statusAnswer(const std::string& status) {
  return "{\"statusCode\":\"" + status + "\"}";
}

}  // namespace

std::string LoopbackFileServer::Request::header(const std::string& name) const {
  const auto found = headers.find(name);
  return found == headers.end() ? std::string() : found->second;
}

LoopbackFileServer::LoopbackFileServer() {
  // One request per connection: the server closes it after the answer, so a client has to connect
  // anew for the next one.
  server_.set_keep_alive_max_count(1);
  // The client writes its request targets in absolute form ("http://host:port/path").
  const std::string corp = std::string("(?:http://[^/]+)?/2015-03-26/Corp/") + kCompanyId;

  server_.Post(corp + "/Upload/Attach", [this](const httplib::Request& request,
                                               httplib::Response& response) {
    // Recorded before the signature check, so that refused requests show up in requests() too. It
    // must also come before the lock below, because record() takes the same non-recursive mutex.
    record(request);
    if (!signedRight(request)) {
      response.set_content(statusAnswer(kRefusedSignature), "application/json");
      return;
    }
    std::lock_guard<std::mutex> lock(lock_);
    // A token seen for the first time gets an empty entry here, so new and resumed uploads share
    // the code below.
    std::string& stored = attachments_[request.get_param_value("token")];
    // A resumed upload says where its bytes go: "bytes=<from>-<length>/<length>".
    std::size_t from = 0;
    const std::string range = request.get_header_value("Range");
    // strtoul stops at the dash, so "bytes=4-10/10" gives 4. Without the header `from` stays 0 and
    // the body replaces all that was stored.
    if (range.rfind("bytes=", 0) == 0) from = std::strtoul(range.c_str() + 6, nullptr, 10);
    // replace() throws when its start lies past the end, so a gap is first filled with zero bytes.
    // Whatever was stored after `from` is dropped: "abcdef" with from 4 and body "XY" becomes
    // "abcdXY", and the answer's offset is 6.
    if (stored.size() < from) stored.resize(from);
    stored.replace(from, std::string::npos, request.body);
    response.set_content(uploadAnswer(uploadStatus_, stored.size()), "application/json");
  });

  server_.Post(corp + "/Upload/Log", [this](const httplib::Request& request,
                                            httplib::Response& response) {
    record(request);
    std::lock_guard<std::mutex> lock(lock_);
    // A second log of the same file name replaces the first.
    logs_[request.get_param_value("fileName")] = request.body;
    response.set_content(statusAnswer("000000"), "application/json");
  });

  server_.Post(corp + "/Upload/IpSpeed", [this](const httplib::Request& request,
                                                httplib::Response& response) {
    record(request);
    std::lock_guard<std::mutex> lock(lock_);
    speedResults_ = request.body;
    response.set_content(statusAnswer("000000"), "application/json");
  });

  server_.Post(corp + "/IM/UserDeviceDetail", [this](const httplib::Request& request,
                                                     httplib::Response& response) {
    record(request);
    response.set_content(statusAnswer(signedRight(request) ? "000000" : kRefusedSignature),
                         "application/json");
  });

  server_.Post(corp + "/Download/Attach", [this](const httplib::Request& request,
                                                 httplib::Response& response) {
    record(request);
    // The body names the version: "{ 'type':'1','version':'<n>'}".
    const std::size_t at = request.body.find("'version':'");
    // The 11 skips the searched text itself, and strtoul ends at the closing quote: 'version':'12'
    // gives 12. A body without the key is looked up as version 0.
    const auto version =
        at == std::string::npos ? 0U : std::strtoul(request.body.c_str() + at + 11, nullptr, 10);
    std::lock_guard<std::mutex> lock(lock_);
    const auto found = addressFiles_.find(static_cast<uint32_t>(version));
    // The signature is judged first, so a wrongly signed request is refused whether or not the
    // version exists.
    if (!signedRight(request)) {
      response.set_content(statusAnswer(kRefusedSignature), "application/json");
    } else if (found == addressFiles_.end()) {
      response.set_content(statusAnswer("100001"), "application/json");
    } else {
      response.set_content(found->second, "text/xml");
    }
  });

  server_.Get(R"((?:http://[^/]+)?/files/.+)", [this](const httplib::Request& request,
                                     httplib::Response& response) {
    record(request);
    std::lock_guard<std::mutex> lock(lock_);
    // With an absolute target the path still holds scheme and host, so the key starts at
    // "/files/", the form putFile is given. The route's pattern guarantees that it is found.
    const std::size_t at = request.path.find("/files/");
    const auto found = files_.find(request.path.substr(at));
    if (found == files_.end()) {
      response.status = 404;
      return;
    }
    // The whole content is handed over; httplib cuts a requested range out of it.
    response.set_content(found->second, "application/octet-stream");
  });

  // As patient as the client (whose idle limit the tests set up to 30 s): a client thread
  // starved on a loaded machine may pause after connecting or between its head and its body.
  server_.set_keep_alive_timeout(kPatienceSeconds);
  server_.set_read_timeout(kPatienceSeconds);
  server_.set_write_timeout(kPatienceSeconds);
  // The library listens with a backlog of five: a burst of concurrent uploads overflows it and,
  // on a loaded machine, has connections dropped or reset before the server ever reads them.
  // Listening again on the bound socket gives it the system's backlog.
  auto listening = std::make_shared<socket_t>(INVALID_SOCKET);
  // The server keeps this callback beyond the constructor, so the socket's holder is shared rather
  // than captured by reference. Setting a callback replaces the library's default one, which is
  // therefore called by hand.
  server_.set_socket_options([listening](socket_t socket) {
    httplib::default_socket_options(socket);
    *listening = socket;
  });
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ > 0 && *listening != INVALID_SOCKET) ::listen(*listening, SOMAXCONN);
  listener_ = std::thread([this] { server_.listen_after_bind(); });
  // A stop before the listener runs would be missed and leave it listening for ever.
  while (!server_.is_running()) std::this_thread::yield();
  // A first request the library answers by itself orders its function-local statics before
  // every later request for ThreadSanitizer (see orderLibraryStatics in LoopbackAppServer.cpp).
  httplib::Client first("127.0.0.1", port_);
  first.set_read_timeout(kPatienceSeconds);
  first.Options("/", {{"Range", "bytes=0-0"}});
}

// The handlers use the maps and the lock, so the listener must have ended before those members are
// destroyed.
LoopbackFileServer::~LoopbackFileServer() {
  server_.stop();
  if (listener_.joinable()) listener_.join();
}

void LoopbackFileServer::putFile(const std::string& path, std::string content) {
  std::lock_guard<std::mutex> lock(lock_);
  files_[path] = std::move(content);
}

void LoopbackFileServer::setAddressFile(uint32_t version, std::string xml) {
  std::lock_guard<std::mutex> lock(lock_);
  addressFiles_[version] = std::move(xml);
}

// Changes only the status text: the uploaded bytes are still stored, and the offset still tells
// their number.
void LoopbackFileServer::answerUploadsWith(std::string statusCode) {
  std::lock_guard<std::mutex> lock(lock_);
  uploadStatus_ = std::move(statusCode);
}

// An unknown token and an empty upload both give an empty string; requests() tells them apart.
std::string LoopbackFileServer::attachment(const std::string& token) const {
  std::lock_guard<std::mutex> lock(lock_);
  const auto found = attachments_.find(token);
  return found == attachments_.end() ? std::string() : found->second;
}

std::string LoopbackFileServer::log(const std::string& fileName) const {
  std::lock_guard<std::mutex> lock(lock_);
  const auto found = logs_.find(fileName);
  return found == logs_.end() ? std::string() : found->second;
}

std::string LoopbackFileServer::speedResults() const {
  std::lock_guard<std::mutex> lock(lock_);
  return speedResults_;
}

std::vector<LoopbackFileServer::Request> LoopbackFileServer::requests() const {
  std::lock_guard<std::mutex> lock(lock_);
  return requests_;
}

void LoopbackFileServer::record(const httplib::Request& request) {
  Request entry;
  entry.method = request.method;
  entry.path = request.path.substr(std::min(request.path.find("/2015-03-26/"),
                                            request.path.find("/files/")));
  // Of a repeated parameter the last value stays, while repeated headers are all kept.
  for (const auto& [name, value] : request.params) entry.query[name] = value;
  for (const auto& [name, value] : request.headers) entry.headers.emplace(name, value);
  entry.body = request.body;
  std::lock_guard<std::mutex> lock(lock_);
  requests_.push_back(std::move(entry));
}

// Reads only the request and constants and takes no lock, so handlers may call it with or without
// holding `lock_`.
bool LoopbackFileServer::signedRight(const httplib::Request& request) const {
  return request.get_param_value("sig") ==
         expectedSignature(std::string(kCompanyId) + kCompanyPassword);
}

LoopbackUdpEcho::LoopbackUdpEcho(std::vector<int> delaysMs) : delaysMs_(std::move(delaysMs)) {
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port was left at zero, so the system picks a free one, and getsockname then tells which.
  bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  if (pipe2(stopPipe_, O_CLOEXEC) != 0) stopPipe_[0] = stopPipe_[1] = -1;
  // Started last, because run() uses the socket, the pipe and the delays at once.
  thread_ = std::thread([this] { run(); });
}

// The byte makes the pipe readable, which is what run() returns on. The descriptors are closed
// only after the join, so the thread cannot poll a closed or reused one.
LoopbackUdpEcho::~LoopbackUdpEcho() {
  const char stop = 1;
  if (write(stopPipe_[1], &stop, 1) < 0) {
    // The thread then ends at its next poll time-out.
  }
  thread_.join();
  close(fd_);
  close(stopPipe_[0]);
  close(stopPipe_[1]);
}

void LoopbackUdpEcho::run() {
  using Clock = std::chrono::steady_clock;
  struct Reply {
    Clock::time_point due;
    std::string data;
    sockaddr_in to;
  };
  std::deque<Reply> pending;
  std::size_t received = 0;
  for (;;) {
    int waitMs = 100;
    if (!pending.empty()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          pending.front().due - Clock::now());
      // An overdue reply gives a negative rest, and poll() would take a negative time-out as
      // waiting without limit.
      waitMs = static_cast<int>(std::max<int64_t>(0, left.count()));
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    poll(fds, 2, waitMs);
    // Replies not yet due are dropped when the echo is stopped.
    if (fds[1].revents) return;
    if (fds[0].revents & POLLIN) {
      char buffer[256];
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t got = recvfrom(fd_, buffer, sizeof buffer, 0,
                                   reinterpret_cast<sockaddr*>(&from), &length);
      // With delays {0, 50, -1} the first datagram is echoed at once, the second after 50 ms, and
      // the third and all later ones are dropped.
      const int delay = delaysMs_.empty()
                            ? 0
                            : delaysMs_[std::min(received, delaysMs_.size() - 1)];
      // Dropped datagrams count too, so the delays stay matched to the order of arrival.
      ++received;
      if (got > 0 && delay >= 0) {
        Reply reply{Clock::now() + std::chrono::milliseconds(delay),
                    std::string(buffer, static_cast<std::size_t>(got)), from};
        // Keeps the queue sorted by due time, so a reply with a short delay overtakes an earlier
        // one with a long delay. upper_bound puts equal times behind each other in order of
        // arrival.
        const auto at = std::upper_bound(
            pending.begin(), pending.end(), reply,
            [](const Reply& a, const Reply& b) { return a.due < b.due; });
        pending.insert(at, std::move(reply));
      }
    }
    while (!pending.empty() && pending.front().due <= Clock::now()) {
      const Reply& reply = pending.front();
      sendto(fd_, reply.data.data(), reply.data.size(), 0,
             reinterpret_cast<const sockaddr*>(&reply.to), sizeof reply.to);
      // `reply` refers into the queue, so the entry may go only after it has been sent.
      pending.pop_front();
    }
  }
}
