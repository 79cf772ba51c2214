#pragma once

#include <array>
#include <atomic>
#include <initializer_list>
#include <map>
#include <optional>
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

// What the fake call control answers beyond kResult, and whether its log entries carry their
// arguments. Tests set it before the core asks; reset() puts it back (SetUp of the facade tests).
struct FakeCallScript {
  bool withArguments = false;          // "call:setMute(1)" instead of "call:setMute"
  std::map<std::string, int> results;  // by operation name, instead of kResult
  std::vector<CameraInfo> cameras;     // their capabilities point into `capabilities`
  std::vector<std::vector<CameraCapability>> capabilities;
  std::string userData;  // what getUserData copies for type 2
  MediaStatisticsInfo statistics;
  std::array<int64_t, 5> network{};  // duration, cellular sent and received, Wi-Fi sent and received
  bool audioConfigEnabled = false;
  int32_t audioConfigMode = 0;
  std::string currentCall = "current-call";  // "" answers null
  bool recording = false;                    // what getRecordingStatus answers

  // A camera with the capture modes given as {width, height, maxfps} triples.
  void addCamera(int32_t index, const std::string& name, std::vector<CameraCapability> modes);
  void reset() { *this = FakeCallScript(); }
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
  int getCameraInfo(CameraInfo** cameras) override;
  int selectCamera(int32_t cameraIndex, int32_t capabilityIndex, int32_t fps, int32_t rotate,
                   bool force) override {
    return record("selectCamera", {cameraIndex, capabilityIndex, fps, rotate, force});
  }
  const char* getCurrentCall() override;
  bool getRecordingStatus() override { return script.recording; }
  int setLoudSpeakerStatus(bool on) override { return record("setLoudSpeakerStatus", {on}); }
  bool getLoudSpeakerStatus() override { return true; }
  int setMute(bool on) override { return record("setMute", {on}); }
  bool getMuteStatus() override { return true; }
  int setLocalCamera(const char* callId, bool on) override {
    return record("setLocalCamera", {on}, callId);
  }
  int setAudioConfigEnabled(int32_t type, bool enabled, int32_t mode) override {
    return record("setAudioConfigEnabled", {type, enabled, mode});
  }
  int getAudioConfigEnabled(int32_t type, bool* enabled, int32_t* mode) override;
  int setCodecEnabled(int32_t codec, bool enabled) override {
    return record("setCodecEnabled", {codec, enabled});
  }
  bool getCodecEnabled(int32_t codec) override {
    record("getCodecEnabled", {codec});
    return true;
  }
  int setCodecNack(bool audio, bool video) override {
    return record("setCodecNack", {audio, video});
  }
  int getCallStatistics(const char* callId, bool isVideo,
                        MediaStatisticsInfo* statistics) override;
  void setVideoBitRates(int32_t bitrate) override { record("setVideoBitRates", {bitrate}); }
  int getNetworkStatistic(const char* callId, int64_t* duration, int64_t* sendTotalSim,
                          int64_t* recvTotalSim, int64_t* sendTotalWifi,
                          int64_t* recvTotalWifi) override;
  void setAudioVadFlag(bool flag) override { record("setAudioVadFlag", {flag}); }
  int setUserData(int32_t type, const char* data) override {
    return record("setUserData", {type}, data);
  }
  int getUserData(int32_t type, char* buffer, int32_t size) override;
  int sendDTMF(const char* callId, char digit) override {
    return record("sendDTMF", {}, std::string(callId ? callId : "null") + "," + digit);
  }
  int requestSwitchCallMediaType(const char* callId, int32_t video) override {
    return record("requestSwitchCallMediaType", {video}, callId);
  }
  int responseSwitchCallMediaType(const char* callId, int32_t video) override {
    return record("responseSwitchCallMediaType", {video}, callId);
  }
  int setVideoConferenceAddr(const char* ip) override {
    return record("setVideoConferenceAddr", {}, ip);
  }
  int setVideoConferenceLocalNamePrefix(const char* prefix) override {
    return record("setVideoConferenceLocalNamePrefix", {}, prefix);
  }
  int requestMemberVideo(const char* conferenceNo, const char* confPasswd, const char* sipNo,
                         void*, int32_t port) override {
    return record("requestMemberVideo", {port},
                  std::string(conferenceNo) + "," + confPasswd + "," + sipNo);
  }
  int stopMemberVideo(const char* conferenceNo, const char* confPasswd,
                      const char* sipNo) override {
    return record("stopMemberVideo", {},
                  std::string(conferenceNo) + "," + confPasswd + "," + sipNo);
  }
  int releaseVideoConference() override { return record("releaseVideoConference"); }

  // What every forwarded operation answers unless scripted, so tests see the machine's result
  // come back.
  static constexpr int kResult = 4711;
  // The next ids GenerateCallID hands out, in order; "QV<n>@" once they run out.
  static std::vector<std::string> nextCallIds;
  static FakeCallScript script;

 private:
  // Logs the operation (with its numbers, then its text, when the script asks for arguments)
  // and answers the scripted result or kResult.
  static int record(const char* operation, std::initializer_list<int64_t> numbers = {},
                    const std::optional<std::string>& text = std::nullopt);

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
