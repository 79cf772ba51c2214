#include "platform/net/curl_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <string_view>

namespace net {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr long kLongestWaitMs = 1000;

void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

struct CurlTransport::Transfer {
  Request request;
  Done done;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  Response response;
  SteadyClock::time_point lastProgress;
  curl_off_t bytesSoFar = -1;

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headerList);
  }

  SteadyClock::time_point deadline() const {
    return lastProgress +
           std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(request.timeout));
  }

  static size_t onBody(char* data, size_t size, size_t count, void* self) {
    static_cast<Transfer*>(self)->response.body.append(data, size * count);
    return size * count;
  }

  // Called once per header line, the status line and the closing blank line included. A new
  // status line (after "100 Continue") starts the header fields afresh.
  static size_t onHeaderLine(char* data, size_t size, size_t count, void* self) {
    auto& headers = static_cast<Transfer*>(self)->response.headers;
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
      headers = Headers();
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
      headers.add(std::string(line.substr(0, colon)), std::string(value));
    }
    return size * count;
  }
};

CurlTransport::CurlTransport() {
  initialiseCurlOnce();
  multi_ = curl_multi_init();
  worker_ = std::thread([this] { run(); });
}

CurlTransport::~CurlTransport() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  curl_multi_wakeup(multi_);
  worker_.join();
  // Abandoned completions go here rather than on the worker: what they hold may belong to
  // this thread.
  active_.clear();
  incoming_.clear();
  curl_multi_cleanup(multi_);
}

void CurlTransport::send(Request request, Done done) {
  auto transfer = std::make_unique<Transfer>();
  transfer->request = std::move(request);
  transfer->done = std::move(done);
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    incoming_.push_back(std::move(transfer));
  }
  curl_multi_wakeup(multi_);
}

void CurlTransport::run() {
  for (;;) {
    std::deque<std::unique_ptr<Transfer>> arrived;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      arrived.swap(incoming_);
    }
    for (auto& transfer : arrived) start(std::move(transfer));

    int running = 0;
    curl_multi_perform(multi_, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
      if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);
    }
    expireIdle();
    curl_multi_poll(multi_, nullptr, 0, static_cast<int>(millisecondsToWait()), nullptr);
  }
  for (auto& [easy, transfer] : active_) curl_multi_remove_handle(multi_, easy);
}

void CurlTransport::start(std::unique_ptr<Transfer> transfer) {
  const Request& request = transfer->request;
  CURL* easy = curl_easy_init();
  if (!easy) {
    Response failed;
    failed.error = Error::cannotConnect("curl could not start the request.");
    if (transfer->done) transfer->done(std::move(failed));
    return;
  }
  transfer->easy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  if (request.method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
  } else if (request.method != "GET") {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  for (const auto& [name, value] : request.headers.fields()) {
    // A line break would smuggle further header lines into the request.
    if (hasLineBreak(name) || hasLineBreak(value)) continue;
    transfer->headerList = curl_slist_append(transfer->headerList, (name + ": " + value).c_str());
  }
  // curl would otherwise hold back larger bodies waiting for "100 Continue".
  transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeaderLine);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
  transfer->lastProgress = SteadyClock::now();
  curl_multi_add_handle(multi_, easy);
  active_.emplace(easy, std::move(transfer));
}

void CurlTransport::finish(void* easy, int curlCode) {
  const auto found = active_.find(easy);
  if (found == active_.end()) return;
  std::unique_ptr<Transfer> transfer = std::move(found->second);
  active_.erase(found);
  curl_multi_remove_handle(multi_, easy);

  Response& response = transfer->response;
  const auto code = static_cast<CURLcode>(curlCode);
  if (code == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    response.error = Error::timedOut();
  } else {
    response.error = Error::cannotConnect(curl_easy_strerror(code));
  }
  Done done = std::move(transfer->done);
  Response delivered = std::move(response);
  transfer.reset();  // Frees the handle before the completion, which may send again.
  if (done) done(std::move(delivered));
}

// A request fails once nothing has moved for its time-out: bytes sent or received, headers
// included, count as progress.
void CurlTransport::expireIdle() {
  const auto now = SteadyClock::now();
  std::vector<void*> expired;
  for (auto& [easy, transfer] : active_) {
    curl_off_t sent = 0, received = 0;
    long requestBytes = 0, headerBytes = 0;
    curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sent);
    curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
    curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestBytes);
    curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &headerBytes);
    const curl_off_t bytes = sent + received + requestBytes + headerBytes;
    if (bytes != transfer->bytesSoFar) {
      transfer->bytesSoFar = bytes;
      transfer->lastProgress = now;
    } else if (now >= transfer->deadline()) {
      expired.push_back(easy);
    }
  }
  for (void* easy : expired) finish(easy, CURLE_OPERATION_TIMEDOUT);
}

long CurlTransport::millisecondsToWait() const {
  long wait = kLongestWaitMs;
  long curlWait = -1;
  curl_multi_timeout(multi_, &curlWait);
  if (curlWait >= 0) wait = std::min(wait, curlWait);
  const auto now = SteadyClock::now();
  for (const auto& [easy, transfer] : active_) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(transfer->deadline() - now).count();
    wait = std::min(wait, std::max<long>(left, 0));
  }
  return wait;
}

}  // namespace net
