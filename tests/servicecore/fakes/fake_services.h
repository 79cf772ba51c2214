#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "servicecore/source/QVCallControl.h"
#include "servicecore/source/QVFileClient.h"
#include "servicecore/source/QVTransport.h"

// Stand-ins for the services around the core (call control, file client, transport), recording
// what the core asks of them into one ordered log. Tests and benchmarks use them alike; nothing
// here depends on a test framework. Each owns a thread the way the real service does and joins
// it on the contract's terms, so tests can see that no service thread outlives the core.

class ServiceLog {
 public:
  static void add(std::string entry);
  static std::vector<std::string> entries();
  static bool contains(const std::string& entry);
  static void clear();
};

// Threads of the fakes that are still running.
extern std::atomic<int> g_fakeThreadsRunning;

// A thread that idles until stopped; stop() joins it.
class IdleThread {
 public:
  void start();
  void stop();
  ~IdleThread() { stop(); }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

class FakeCallControl final : public QVCallControl {
 public:
  explicit FakeCallControl(QVCore&) { ServiceLog::add("call:create"); }
  ~FakeCallControl() override;

  int RunCallStateMachine() override;
  int setMediaTrace(bool on, const char* file, QVTraceLineCallback callback) override;
  void setNetworkType(int32_t type) override;
  void setLocalIP(const char* ip) override;
  void setSelfSipNo(const char*) override {}
  void setSelfAccount(const char*) override {}
  std::string GenerateCallID() override;
  int makeCall(const char* callId, int32_t callType, const char* called) override;
  int acceptCall(const char* callId, int32_t type) override;
  int alertingCall(const char* callId) override;
  int releaseCall(const char* callId, int32_t reason) override;
  void ReleaseAllCalls() override { ServiceLog::add("call:ReleaseAllCalls"); }
  void PostCallEvent(const char* callId, int32_t messageId) override;
  int TcpProtolBufEventReport(const uint8_t* frame, int32_t length) override;
  int setVideoView(void*, void*) override { return record("setVideoView"); }
  int getCameraInfo(CameraInfo**) override { return record("getCameraInfo"); }
  int selectCamera(int32_t, int32_t, int32_t, int32_t, bool) override {
    return record("selectCamera");
  }
  const char* getCurrentCall() override { return "current-call"; }
  bool getRecordingStatus() override { return false; }
  int setLoudSpeakerStatus(bool) override { return record("setLoudSpeakerStatus"); }
  bool getLoudSpeakerStatus() override { return true; }
  int setMute(bool) override { return record("setMute"); }
  bool getMuteStatus() override { return true; }
  int setLocalCamera(const char*, bool) override { return record("setLocalCamera"); }
  int setAudioConfigEnabled(int32_t, bool, int32_t) override {
    return record("setAudioConfigEnabled");
  }
  int getAudioConfigEnabled(int32_t, bool*, int32_t*) override {
    return record("getAudioConfigEnabled");
  }
  int setCodecEnabled(int32_t, bool) override { return record("setCodecEnabled"); }
  bool getCodecEnabled(int32_t) override { return true; }
  int setCodecNack(bool, bool) override { return record("setCodecNack"); }
  int getCallStatistics(const char*, bool, MediaStatisticsInfo*) override {
    return record("getCallStatistics");
  }
  void setVideoBitRates(int32_t) override { record("setVideoBitRates"); }
  int getNetworkStatistic(const char*, int64_t*, int64_t*, int64_t*, int64_t*, int64_t*) override {
    return record("getNetworkStatistic");
  }
  void setAudioVadFlag(bool) override { record("setAudioVadFlag"); }
  int setUserData(int32_t, const char*) override { return record("setUserData"); }
  int getUserData(int32_t, char*, int32_t) override { return record("getUserData"); }
  int sendDTMF(const char*, char) override { return record("sendDTMF"); }
  int requestSwitchCallMediaType(const char*, int32_t) override {
    return record("requestSwitchCallMediaType");
  }
  int responseSwitchCallMediaType(const char*, int32_t) override {
    return record("responseSwitchCallMediaType");
  }
  int setVideoConferenceAddr(const char*) override { return record("setVideoConferenceAddr"); }
  int setVideoConferenceLocalNamePrefix(const char*) override {
    return record("setVideoConferenceLocalNamePrefix");
  }
  int requestMemberVideo(const char*, const char*, const char*, void*, int32_t) override {
    return record("requestMemberVideo");
  }
  int stopMemberVideo(const char*, const char*, const char*) override {
    return record("stopMemberVideo");
  }
  int releaseVideoConference() override { return record("releaseVideoConference"); }

  // What every forwarded operation answers, so tests see the machine's result come back.
  static constexpr int kResult = 4711;
  // The next ids GenerateCallID hands out, in order; "QV<n>@" once they run out.
  static std::vector<std::string> nextCallIds;

 private:
  static int record(const char* operation);

  IdleThread eventThread_;
  int generated_ = 0;
};

class FakeFileClient final : public QVFileClient {
 public:
  explicit FakeFileClient(QVCore& core) : core_(core) { ServiceLog::add("file:create"); }
  ~FakeFileClient() override;

  int SetFileServerAddr(const char* host, int32_t port) override;
  void SetLoadBalancerAddr(const char* host, int32_t port) override;
  int Stop() override;
  // Logs the account, the device description and the push token, and runs the job on a thread
  // of its own, which reports through core slot 8 with reason 200.
  int AsynUploadUserDeviceDetail(uint32_t* clientNo, const char* companyId, const char* companyPwd,
                                 const char* device, const char* mac, const char* imsi,
                                 const char* phoneNumber, const char* pushToken, int32_t latitude,
                                 int32_t longitude) override;
  // Records the request and numbers the job (from 100 up); the job never ends by itself: tests
  // deliver its completion. Answers downloadResult, starting no job when that is not 0.
  int AsynDownloadServerAddrFile(uint32_t* clientNo, const char* url, const char* companyPwd,
                                 const char* companyId, const char* localPath, uint32_t offset,
                                 uint32_t version, int32_t type, int32_t extra) override;

  // The other jobs are logged by name and refused with kNotRun: the core's tests of them run
  // against the real file client and the loopback file server.
  int AsynUploadFile(uint32_t*, const char*, const char*, const char*, const char*, const char*,
                     const char*, const char*, const char*, int32_t, uint32_t, int32_t,
                     const char*, bool, const char*, int32_t) override {
    return notRun("AsynUploadFile");
  }
  int AsynDownloadFile(uint32_t*, const char*, const char*, const char*, uint32_t,
                       int32_t) override {
    return notRun("AsynDownloadFile");
  }
  int AsynUploadLogFile(uint32_t*, const char*, const char*, const char*, const char*) override {
    return notRun("AsynUploadLogFile");
  }
  int AsynCheckNetStat(uint32_t*, int32_t, const char*, const char*, int32_t, int32_t, int32_t,
                       int32_t, int32_t) override {
    return notRun("AsynCheckNetStat");
  }
  int synUpdateCheckNetResultPath(const char*, const char*, const char*) override {
    return notRun("synUpdateCheckNetResultPath");
  }

  static constexpr int kNotRun = 4712;
  int downloadResult = 0;

 private:
  static int notRun(const char* job) {
    ServiceLog::add(std::string("file:") + job);
    return kNotRun;
  }

  QVCore& core_;  // Not owned.
  uint32_t lastDownloadJob_ = 99;
  std::vector<std::thread> jobs_;
};

// Records what the request thread hands it. Sends answer 0 (taken) unless results are scripted.
class FakeTransport final : public QVTransport {
 public:
  // One frame handed to sendMessage, decoded.
  struct Sent {
    uint32_t type = 0;
    uint32_t clientNo = 0;
    int32_t linkMode = 0;
    std::string host;
    int32_t port = 0;
    std::string frame;  // as handed over: varint length, then the envelope
  };

  int init(const QVTransportOps& ops) override;
  void quit() override;
  void setKeepaliveInterval(int32_t ms) override;
  void setConnectTimeout(int32_t ms) override;
  int sendMessage(const uint8_t* frame, int32_t length, const char* host, int32_t port,
                  int32_t linkMode) override;
  void closeAll() override;
  int closeConnection(const char* host, int32_t port) override;
  // Heartbeats now (force 0) are logged as "transport:keepAlive(0)"; the due time is a minute.
  int32_t keepAlive(int32_t force) override;
  int wakeup() override { return 1; }

  // The next sends answer these, in order; then 0 again. `otherwise` answers once they run out.
  void scriptSends(std::vector<int> results, int otherwise = 0);
  // While held, a send is recorded and then waits to give its answer, as one stuck in a slow
  // connect or a full socket does.
  void holdSends(bool hold);
  std::vector<Sent> sent();

  QVTransportOps ops{};
  std::atomic<int32_t> keepAliveIntervalMs{0};
  std::atomic<int32_t> connectTimeoutMs{0};

 private:
  IdleThread receiveThread_;
  std::mutex sendLock_;
  std::condition_variable released_;
  bool held_ = false;
  std::vector<int> scripted_;
  int otherwise_ = 0;
  std::vector<Sent> sent_;
};
