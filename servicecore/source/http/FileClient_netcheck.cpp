// The network check: probes of the elapsed time sent to an echoing peer, their round-trip delays
// and the loss measured from the echoes.

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "servicecore/source/common.h"
#include "servicecore/source/http/FileClient.h"
#include "servicecore/source/http/FileClientJob.h"
#include "servicecore/source/http/HttpSocket.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

constexpr std::size_t kProbeSize = 32;
constexpr std::size_t kEchoReadSize = 31;

// Tells the sending side the check has ended and wakes it from its interval.
struct NetCheckEnd {
  std::mutex lock;
  std::condition_variable changed;
  bool ended = false;

  void end() {
    {
      std::lock_guard<std::mutex> guard(lock);
      ended = true;
    }
    changed.notify_all();
  }
  // Waits the interval; false when the check ended meanwhile.
  bool waitInterval(int32_t intervalMs) {
    std::unique_lock<std::mutex> guard(lock);
    return !changed.wait_for(guard, std::chrono::milliseconds(std::max(intervalMs, 0)),
                             [this] { return ended; });
  }
  bool hasEnded() {
    std::lock_guard<std::mutex> guard(lock);
    return ended;
  }
};

}  // namespace

int FileClient::AsynCheckNetStat(uint32_t* clientNo, int32_t uploadPolicy, const char* clientIp,
                                 const char* host, int32_t port, int32_t transport, int32_t count,
                                 int32_t timeoutMs, int32_t intervalMs) {
  if (!clientNo || !hasText(host) || count <= 0 || timeoutMs <= 0) return kErrFileBadArgument;
  FileJobRecord job;
  if (!fillJobField(job.checkHost, host)) return kErrFileBadArgument;
  fillJobField(job.clientIp, CopyLimited(clientIp, sizeof job.clientIp - 1).c_str());
  job.checkPort = port;
  job.checkTransport = transport;
  job.probeCount = count;
  job.probeTimeoutMs = timeoutMs;
  job.sendIntervalMs = intervalMs;
  job.startTimeMs = static_cast<int64_t>(GetTimeOfDayMs());
  job.uploadPolicy = uploadPolicy;
  return startJob(clientNo, job, &FileClient::onAsynCheckNetStat, /*alwaysNewNumber=*/true);
}

void FileClient::onAsynCheckNetStat(uint32_t clientNo) {
  FileJobRecord job;
  int32_t result = 0;
  int32_t average = -1;
  int32_t minimum = -1;
  int32_t maximum = -1;
  float lost = 0;
  if (GetJob(clientNo, job) != 0) {
    result = kErrFileJobGone;
  } else if (auto socket = openConnection(job.checkHost, job.checkPort,
                                          job.checkTransport == 1 ? 1 : 2,
                                          job.checkTransport == 1 ? 0 : 17);
             !socket) {
    result = kErrFileConnect;
  } else {
    auto end = std::make_shared<NetCheckEnd>();
    std::thread sender;
    try {
      sender = std::thread([this, clientNo, &socket, end] {
        FileJobRecord probeJob;
        if (GetJob(clientNo, probeJob) != 0) return;
        for (int32_t probe = 0; probe < probeJob.probeCount && !end->hasEnded(); ++probe) {
          char text[kProbeSize] = {};
          std::snprintf(text, sizeof text, "%llu",
                        static_cast<unsigned long long>(GetTimeOfDayMs() - probeJob.startTimeMs));
          socket->SendAll(text, sizeof text);
          if (!end->waitInterval(probeJob.sendIntervalMs)) break;
        }
      });
    } catch (const std::system_error&) {
      QV_TRACE("onAsynCheckNetStat,msgId=%u,sender not started", clientNo);
    }

    // The whole check lasts at most count x time-out of real time; every wait ends with it.
    const int64_t limit = static_cast<int64_t>(job.probeCount) * job.probeTimeoutMs;
    const auto loopStart = std::chrono::steady_clock::now();
    int32_t replies = 0;
    int64_t sum = 0;
    int64_t least = INT64_MAX;
    int64_t most = -1;
    for (;;) {
      const int64_t passed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - loopStart)
                                 .count();
      if (passed >= limit || replies >= job.probeCount) break;
      if (!socket->WaitReadable(static_cast<int32_t>(std::min<int64_t>(limit - passed, INT32_MAX)))) {
        continue;
      }
      char echo[kProbeSize + 1] = {};
      // A stream peer echoes whole probes; a datagram is read once, its first bytes enough.
      const int got = job.checkTransport == 1
                          ? socket->RecvFill(echo, kProbeSize)
                          : static_cast<int>(recv(socket->fd(), echo, kEchoReadSize, 0));
      QV_TRACE("onAsynCheckNetStat,msgId=%u,msglen=%d\n", clientNo, got);
      if (got <= 0) break;  // refused or closed: no echo will come any more
      ++replies;
      const int64_t echoed = std::strtoll(echo, nullptr, 10);
      const int64_t delay = static_cast<int64_t>(GetTimeOfDayMs()) - job.startTimeMs - echoed;
      if (delay > 0) sum += delay;
      least = std::min(least, delay);
      most = std::max(most, delay);
    }
    end->end();
    if (sender.joinable()) sender.join();
    lost = 1.0F - static_cast<float>(replies) / static_cast<float>(job.probeCount);
    if (replies > 0) {
      average = static_cast<int32_t>(sum / replies);
      minimum = static_cast<int32_t>(least);
      maximum = static_cast<int32_t>(most);
    }
    QV_TRACE("onAsynCheckNetStat,msgId=%u,minDelay=%d,maxDelay=%d,avgdelay=%d,sendcount=%d,"
             "revCount=%d,lost=%f,",
             clientNo, minimum, maximum, average, job.probeCount, replies,
             static_cast<double>(lost));
  }
  if (owner_.callbacks && owner_.callbacks->netCheckDone) {
    owner_.callbacks->netCheckDone(owner_.core, clientNo, result, average, minimum, maximum, &job,
                                   lost);
  }
}
