#include "platform/net/curl_transport.h"

#include <curl/curl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string_view>

#include "platform/base/run_loop.h"

namespace net {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr auto kLongestWait = std::chrono::milliseconds(1000);
// Idle easy handles kept per host: enough for the requests an app runs side by side.
constexpr std::size_t kKeptHandlesPerHost = 4;

void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// "scheme://host:port" of a URL: the part a kept connection and a kept handle are tied to.
std::string hostOf(std::string_view url) {
  const auto scheme = url.find("://");
  const auto start = scheme == std::string_view::npos ? 0 : scheme + 3;
  const auto end = url.find_first_of("/?#", start);
  return std::string(url.substr(0, end));
}

}  // namespace

struct CurlTransport::Transfer {
  Request request;
  Done done;
  std::string host;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  Response response;
  SteadyClock::time_point lastProgress;
  curl_off_t bytesSoFar = 0;

  ~Transfer() { curl_slist_free_all(headerList); }

  SteadyClock::time_point deadline() const {
    return lastProgress +
           std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(request.timeout));
  }

  void noteProgress() { lastProgress = SteadyClock::now(); }

  static size_t onBody(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<Transfer*>(self);
    transfer->response.body.append(data, size * count);
    transfer->noteProgress();
    return size * count;
  }

  // Called once per header line, the status line and the closing blank line included. A new
  // status line (after "100 Continue") starts the header fields afresh.
  static size_t onHeaderLine(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<Transfer*>(self);
    transfer->noteProgress();
    auto& headers = transfer->response.headers;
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

  // curl's own progress report, called as it drives the transfer: the body's bytes going out
  // count too.
  static int onProgress(void* self, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
    auto* transfer = static_cast<Transfer*>(self);
    if (received + sent != transfer->bytesSoFar) {
      transfer->bytesSoFar = received + sent;
      transfer->noteProgress();
    }
    return 0;
  }
};

CurlTransport::CurlTransport() {
  initialiseCurlOnce();
  multi_ = curl_multi_init();
  curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlTransport::onSocket);
  curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlTransport::onTimer);
  curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
  sockets_ = epoll_create1(EPOLL_CLOEXEC);
  workerWaits_ = epoll_create1(EPOLL_CLOEXEC);
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // steady_clock is CLOCK_MONOTONIC.
  alarm_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  armAlarmLocked(Rearm::Always);  // no other thread yet
  for (const int watched : {wake_, alarm_, sockets_}) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = watched;
    epoll_ctl(workerWaits_, EPOLL_CTL_ADD, watched, &event);
  }
  worker_ = std::thread([this] { run(); });
  foundation::RunLoop::main().addIdleWatch(this);
}

CurlTransport::~CurlTransport() {
  // First: once it returns, the main loop's thread is in none of the idle watch's calls.
  foundation::RunLoop::main().removeIdleWatch(this);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
  worker_.join();
  // Abandoned completions go here rather than on the worker: what they hold may belong to
  // this thread.
  for (auto& [easy, transfer] : active_) {
    curl_multi_remove_handle(multi_, easy);
    curl_easy_cleanup(easy);
  }
  active_.clear();
  for (auto& [host, handles] : keptHandles_) {
    for (void* easy : handles) curl_easy_cleanup(easy);
  }
  curl_multi_cleanup(multi_);
  ::close(wake_);
  ::close(alarm_);
  ::close(workerWaits_);
  ::close(sockets_);
}

// curl says which sockets to watch, from inside the calls made under mutex_.
int CurlTransport::onSocket(void*, int socket, int what, void* self, void*) {
  auto* transport = static_cast<CurlTransport*>(self);
  if (what == CURL_POLL_REMOVE) {
    epoll_ctl(transport->sockets_, EPOLL_CTL_DEL, socket, nullptr);
    return 0;
  }
  epoll_event event{};
  event.events = (what & CURL_POLL_IN ? EPOLLIN : 0u) | (what & CURL_POLL_OUT ? EPOLLOUT : 0u);
  event.data.fd = socket;
  if (epoll_ctl(transport->sockets_, EPOLL_CTL_MOD, socket, &event) != 0) {
    epoll_ctl(transport->sockets_, EPOLL_CTL_ADD, socket, &event);
  }
  return 0;
}

// curl's timer, also set from inside calls under mutex_; the worker runs it when due.
int CurlTransport::onTimer(void*, long milliseconds, void* self) {
  auto* transport = static_cast<CurlTransport*>(self);
  transport->curlDue_ = milliseconds < 0 ? SteadyClock::time_point::max()
                                         : SteadyClock::now() + std::chrono::milliseconds(milliseconds);
  return 0;
}

void CurlTransport::send(Request request, Done done) {
  auto transfer = std::make_unique<Transfer>();
  transfer->request = std::move(request);
  transfer->done = std::move(done);
  transfer->host = hostOf(transfer->request.url);
  for (const auto& [name, value] : transfer->request.headers.fields()) {
    // A line break would smuggle further header lines into the request.
    if (hasLineBreak(name) || hasLineBreak(value)) continue;
    transfer->headerList = curl_slist_append(transfer->headerList, (name + ": " + value).c_str());
  }
  // curl would otherwise hold back larger bodies waiting for "100 Continue".
  transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");
  Finished finished;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    startLocked(std::move(transfer), finished);
    armAlarmLocked(Rearm::IfEarlier);
  }
  deliver(finished);
}

void CurlTransport::startLocked(std::unique_ptr<Transfer> transfer, Finished& finished) {
  const Request& request = transfer->request;
  CURL* easy = takeHandleLocked(transfer->host);
  if (!easy) {
    Response failed;
    failed.error = Error::cannotConnect("curl could not start the request.");
    finished.emplace_back(std::move(transfer->done), std::move(failed));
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
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeaderLine);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  transfer->noteProgress();
  active_.emplace(easy, std::move(transfer));
  curl_multi_add_handle(multi_, easy);
  // Started here, on the sender's thread: curl connects or takes a kept connection and
  // writes the request now.
  driveLocked(CURL_SOCKET_TIMEOUT, 0, finished);
}

void CurlTransport::driveLocked(int socket, int events, Finished& finished) {
  // curl reports its timer only when it changes, except that a timer run makes it report
  // whatever timer is left, and nothing when none is: the run uses the timer up.
  if (socket == CURL_SOCKET_TIMEOUT) curlDue_ = SteadyClock::time_point::max();
  int running = 0;
  curl_multi_socket_action(multi_, socket, events, &running);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg == CURLMSG_DONE) finishLocked(message->easy_handle, message->data.result, finished);
  }
}

void CurlTransport::driveReadySocketsLocked(Finished& finished) {
  constexpr int kEventsPerWait = 16;
  epoll_event events[kEventsPerWait];
  const int ready = epoll_wait(sockets_, events, kEventsPerWait, 0);
  for (int i = 0; i < ready; ++i) {
    const std::uint32_t what = events[i].events;
    const int flags = (what & EPOLLIN ? CURL_CSELECT_IN : 0) | (what & EPOLLOUT ? CURL_CSELECT_OUT : 0) |
                      (what & (EPOLLERR | EPOLLHUP) ? CURL_CSELECT_ERR : 0);
    driveLocked(events[i].data.fd, flags, finished);
  }
}

void CurlTransport::run() {
  constexpr int kEventsPerWait = 3;  // wake_, alarm_ and sockets_
  epoll_event events[kEventsPerWait];
  for (;;) {
    const int ready = epoll_wait(workerWaits_, events, kEventsPerWait, -1);
    Finished finished;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      ++workerWakeUps_;
      for (int i = 0; i < ready; ++i) {
        const int woken = events[i].data.fd;
        if (woken == wake_ || woken == alarm_) {
          std::uint64_t count = 0;
          [[maybe_unused]] const auto got = ::read(woken, &count, sizeof count);
        } else {
          driveReadySocketsLocked(finished);
        }
      }
      if (SteadyClock::now() >= curlDue_) driveLocked(CURL_SOCKET_TIMEOUT, 0, finished);
      expireIdleLocked(finished);
      armAlarmLocked(Rearm::Always);
    }
    deliver(finished);
  }
}

std::uint64_t CurlTransport::workerWakeUps() {
  std::lock_guard lock(mutex_);
  return workerWakeUps_;
}

// Lent only while a request runs: otherwise no answer can come that the main loop waits for.
int CurlTransport::beginIdleWait() {
  std::lock_guard lock(mutex_);
  if (stopping_ || active_.empty()) return -1;
  epoll_ctl(workerWaits_, EPOLL_CTL_DEL, sockets_, nullptr);
  socketsLent_ = true;
  return sockets_;
}

void CurlTransport::onIdleReadable() {
  Finished finished;
  {
    std::lock_guard lock(mutex_);
    if (!socketsLent_) return;
    driveReadySocketsLocked(finished);
    armAlarmLocked(Rearm::IfEarlier);  // curl's timer may have moved
  }
  deliver(finished);
}

// Back with the worker, which wakes at once for whatever came meanwhile.
void CurlTransport::endIdleWait() {
  std::lock_guard lock(mutex_);
  if (!socketsLent_) return;
  socketsLent_ = false;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = sockets_;
  epoll_ctl(workerWaits_, EPOLL_CTL_ADD, sockets_, &event);
}

void CurlTransport::finishLocked(void* easy, int curlCode, Finished& finished) {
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
  keepHandleLocked(transfer->host, easy);
  finished.emplace_back(std::move(transfer->done), std::move(response));
}

// A request fails once nothing has moved for its time-out: bytes sent or received, headers
// included, count as progress (the transfer's callbacks note it).
void CurlTransport::expireIdleLocked(Finished& finished) {
  const auto now = SteadyClock::now();
  std::vector<void*> expired;
  for (const auto& [easy, transfer] : active_) {
    if (now >= transfer->deadline()) expired.push_back(easy);
  }
  for (void* easy : expired) finishLocked(easy, CURLE_OPERATION_TIMEDOUT, finished);
}

CurlTransport::SteadyClock::time_point CurlTransport::nextWakeLocked() const {
  SteadyClock::time_point wake = std::min(SteadyClock::now() + kLongestWait, curlDue_);
  for (const auto& [easy, transfer] : active_) wake = std::min(wake, transfer->deadline());
  return wake;
}

void CurlTransport::armAlarmLocked(Rearm rearm) {
  const auto due = nextWakeLocked();
  if (rearm == Rearm::IfEarlier && due >= alarmAt_) return;
  alarmAt_ = due;
  // An all-zero time would disarm the alarm instead.
  const auto sinceEpoch = std::max(due.time_since_epoch(), SteadyClock::duration(1));
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
  itimerspec alarm{};
  alarm.it_value.tv_sec = static_cast<std::time_t>(whole.count());
  alarm.it_value.tv_nsec = static_cast<long>(std::chrono::nanoseconds(sinceEpoch - whole).count());
  timerfd_settime(alarm_, TFD_TIMER_ABSTIME, &alarm, nullptr);
}

void* CurlTransport::takeHandleLocked(const std::string& host) {
  if (const auto kept = keptHandles_.find(host); kept != keptHandles_.end() && !kept->second.empty()) {
    void* easy = kept->second.back();
    kept->second.pop_back();
    return easy;
  }
  return curl_easy_init();
}

// The handle forgets the request's options (they point into the request), and keeps its
// caches for the next request to the host.
void CurlTransport::keepHandleLocked(const std::string& host, void* easy) {
  auto& kept = keptHandles_[host];
  if (kept.size() >= kKeptHandlesPerHost) {
    curl_easy_cleanup(easy);
    return;
  }
  curl_easy_reset(easy);
  kept.push_back(easy);
}

void CurlTransport::deliver(Finished& finished) {
  for (auto& [done, response] : finished) {
    if (done) done(std::move(response));
  }
}

}  // namespace net
