/*
 * Starts and stops the two worker threads and holds what they share with callers: a request queue,
 * a response queue, the server addresses and the client-number counter. A put stores a copy under
 * the queue's lock and wakes that queue's thread once the lock is free; a get takes the head
 * record or reports an empty queue without waiting. Stopping comes before clearing, since the
 * threads use the queues until they are joined.
 */
#include "servicecore/source/QVserviceManage.h"

#include <pthread.h>

#include <utility>

#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

constexpr std::size_t kVersionTextMax = 31;
constexpr std::size_t kConnectorHostMax = 127;

// Moves the head record of a queue out, under the queue's lock; false when it is empty.
bool takeFront(std::mutex& lock, std::deque<QVserviceManage::ServiceMessage>& queue,
               QVserviceManage::ServiceMessage& record) {
  std::lock_guard guard(lock);
  // On an empty queue the caller's record keeps its earlier contents, so the result must be
  // checked first.
  if (queue.empty()) return false;
  record = std::move(queue.front());
  queue.pop_front();
  return true;
}

// Joins a thread of this manager; the caller's own thread is detached instead (it can only leave).
void join(QVThread& thread) {
  JoinWorkerThread(thread);
  // A blank handle keeps a later StopProcessing, such as the destructor's, from handing over a
  // thread that was already joined.
  thread = QVThread{};
}

}  // namespace

void QVserviceManage::ServiceMessage::SetData(const void* bytes, std::size_t length) {
  // The explicit length keeps zero bytes inside the framed data.
  data.assign(static_cast<const char*>(bytes), length);
}

QVserviceManage::QVserviceManage(QVCore& core) : core_(core) {
  // The threads start in the body, when queues, locks and wake pipes are already built, as a new
  // thread may use them at once.
  requestThread_ = CreateWorkerThread(this, DoReqProc_QVserviceManage, 0);
  responseThread_ = CreateWorkerThread(this, DoResProc_QVserviceManage, 0);
}

QVserviceManage::~QVserviceManage() {
  StopProcessing();
  ClearQueues();
}

int QVserviceManage::StopProcessing() {
  std::lock_guard guard(stopLock_);
  int32_t running = PROCESS_STATUS_RUNNING;
  // Only RUNNING turns into STOP; a status already at OVER stays. A failed exchange writes the
  // found value into running, hence the reset before the second one.
  IsReqProcessing.compare_exchange_strong(running, PROCESS_STATUS_STOP);
  running = PROCESS_STATUS_RUNNING;
  IsResProcessing.compare_exchange_strong(running, PROCESS_STATUS_STOP);
  // The status must change before the wake: a thread woken earlier could still read RUNNING and go
  // back to sleep.
  WakeRequestThread();
  WakeResponseThread();
  join(requestThread_);
  join(responseThread_);
  return 0;
}

int QVserviceManage::SetServerAddress(const char* versionText, const char* host, int32_t port) {
  std::lock_guard guard(addressLock_);
  versionText_ = CopyLimited(versionText, kVersionTextMax);
  connectorHost_ = CopyLimited(host, kConnectorHostMax);
  connectorPort_ = port;
  mcmAgentId_.clear();
  return 0;
}

int QVserviceManage::SetConnectorAddress(const char* host, int32_t port) {
  std::lock_guard guard(addressLock_);
  connectorHost_ = CopyLimited(host, kConnectorHostMax);
  connectorPort_ = port;
  return 0;
}

int QVserviceManage::SetRedirectAddress(const char* host, int32_t port) {
  std::lock_guard guard(addressLock_);
  redirectHost_ = CopyLimited(host, kConnectorHostMax);
  redirectPort_ = port;
  return 0;
}

std::string QVserviceManage::redirectHost() const {
  std::lock_guard guard(addressLock_);
  return redirectHost_;
}

int32_t QVserviceManage::redirectPort() const {
  std::lock_guard guard(addressLock_);
  return redirectPort_;
}

std::string QVserviceManage::connectorHost() const {
  std::lock_guard guard(addressLock_);
  return connectorHost_;
}

int32_t QVserviceManage::connectorPort() const {
  std::lock_guard guard(addressLock_);
  return connectorPort_;
}

std::string QVserviceManage::versionText() const {
  std::lock_guard guard(addressLock_);
  return versionText_;
}

int QVserviceManage::PutReqMessage(const ServiceMessage& record) {
  {
    std::lock_guard guard(requestQueueLock_);
    requestQueue_.push_back(record);
  }
  return WakeRequestThread();
}

int QVserviceManage::PutReqMessageFront(const ServiceMessage& record) {
  {
    std::lock_guard guard(requestQueueLock_);
    // Successive front puts come out in reverse: A, then B, leaves B ahead of A.
    requestQueue_.push_front(record);
  }
  return WakeRequestThread();
}

int QVserviceManage::GetReqMessage(ServiceMessage& record) {
  const bool taken = takeFront(requestQueueLock_, requestQueue_, record);
  QV_TRACE(taken ? "GetReqMessage not empty\n" : "GetReqMessage empty\n");
  return taken ? 0 : kErrQueueEmpty;
}

void QVserviceManage::PutResMessage(const ServiceMessage& record) {
  {
    std::lock_guard guard(responseQueueLock_);
    responseQueue_.push_back(record);
  }
  WakeResponseThread();
}

int QVserviceManage::GetResMessage(ServiceMessage& record) {
  const bool taken = takeFront(responseQueueLock_, responseQueue_, record);
  QV_TRACE(taken ? "GetResMessage not empty\n" : "GetResMessage empty\n");
  return taken ? 0 : kErrQueueEmpty;
}

std::size_t QVserviceManage::GetReqQueueSize() const {
  std::lock_guard guard(requestQueueLock_);
  return requestQueue_.size();
}

int QVserviceManage::WakeRequestThread() { return requestWake_.wake(); }
int QVserviceManage::WakeResponseThread() { return responseWake_.wake(); }

uint32_t QVserviceManage::GetNextClientNo() {
  uint32_t last = lastClientNo_.load();
  // A failed exchange reloads last. If two callers both read 7, one stores 8 and the other retries
  // from 8 and stores 9. On success last still holds the old value, so the return computes the
  // stored number again.
  while (!lastClientNo_.compare_exchange_weak(last, FollowingClientNo(last))) {
  }
  return FollowingClientNo(last);
}

void QVserviceManage::PutMarker(uint32_t type) {
  ServiceMessage marker;
  marker.clientNo = 0;
  marker.type = type;
  PutReqMessage(marker);
}

int QVserviceManage::AsynKeepAliveNOW() {
  QV_TRACE("AsynKeepAliveNOW,clientno=0,type=%u", kKeepAliveMarkerType);
  PutMarker(kKeepAliveMarkerType);
  return 0;
}

int QVserviceManage::AsynCloseLinkAfterQueued() {
  QV_TRACE("AsynCloseLinkAfterQueued,clientno=0,type=%u", kLinkUnwantedMarkerType);
  PutMarker(kLinkUnwantedMarkerType);
  return 0;
}

// The two locks are taken in turn, not nested, so no order between them has to be kept.
void QVserviceManage::ClearQueues() {
  {
    std::lock_guard guard(requestQueueLock_);
    requestQueue_.clear();
  }
  std::lock_guard guard(responseQueueLock_);
  responseQueue_.clear();
}
