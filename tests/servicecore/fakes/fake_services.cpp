#include "tests/servicecore/fakes/fake_services.h"

#include <algorithm>
#include <cstdio>

#include "servicecore/source/QVprotobuf/login/MsgLite.pb.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/servicecore.h"

namespace {
std::mutex logLock;
std::vector<std::string> logEntries;
}  // namespace

void ServiceLog::add(std::string entry) {
  std::lock_guard guard(logLock);
  logEntries.push_back(std::move(entry));
}
std::vector<std::string> ServiceLog::entries() {
  std::lock_guard guard(logLock);
  return logEntries;
}
bool ServiceLog::contains(const std::string& entry) {
  std::lock_guard guard(logLock);
  return std::find(logEntries.begin(), logEntries.end(), entry) != logEntries.end();
}
void ServiceLog::clear() {
  std::lock_guard guard(logLock);
  logEntries.clear();
}

std::atomic<int> g_fakeThreadsRunning{0};

void IdleThread::start() {
  stopping_ = false;
  ++g_fakeThreadsRunning;
  thread_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return stopping_; });
    --g_fakeThreadsRunning;
  });
}

void IdleThread::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

std::vector<std::string> FakeCallControl::nextCallIds;

FakeCallControl::~FakeCallControl() {
  eventThread_.stop();
  ServiceLog::add("call:destroy");
}

int FakeCallControl::RunCallStateMachine() {
  ServiceLog::add("call:RunCallStateMachine");
  eventThread_.start();
  return 0;
}

int FakeCallControl::setMediaTrace(bool on, const char* file, QVTraceLineCallback callback) {
  ServiceLog::add(std::string("call:setMediaTrace(") + (on ? "1," : "0,") + (file ? file : "null") +
                  (callback ? ",callback)" : ",null)"));
  return 0;
}

void FakeCallControl::setNetworkType(int32_t type) {
  ServiceLog::add("call:setNetworkType(" + std::to_string(type) + ")");
}

void FakeCallControl::setLocalIP(const char* ip) {
  ServiceLog::add(std::string("call:setLocalIP(") + (ip ? ip : "null") + ")");
}

std::string FakeCallControl::GenerateCallID() {
  if (!nextCallIds.empty()) {
    std::string id = nextCallIds.front();
    nextCallIds.erase(nextCallIds.begin());
    return id;
  }
  return "QV" + std::to_string(++generated_) + "@";
}

int FakeCallControl::makeCall(const char* callId, int32_t callType, const char* called) {
  ServiceLog::add(std::string("call:makeCall(") + callId + "," + std::to_string(callType) + "," +
                  (called ? called : "null") + ")");
  return kResult;
}

int FakeCallControl::acceptCall(const char* callId, int32_t type) {
  ServiceLog::add(std::string("call:acceptCall(") + (callId ? callId : "null") + "," +
                  std::to_string(type) + ")");
  return kResult;
}

int FakeCallControl::alertingCall(const char* callId) {
  ServiceLog::add(std::string("call:alertingCall(") + (callId ? callId : "null") + ")");
  return kResult;
}

int FakeCallControl::releaseCall(const char* callId, int32_t reason) {
  ServiceLog::add(std::string("call:releaseCall(") + (callId ? callId : "null") + "," +
                  std::to_string(reason) + ")");
  return kResult;
}

void FakeCallControl::PostCallEvent(const char* callId, int32_t messageId) {
  ServiceLog::add(std::string("call:PostCallEvent(") + callId + "," + std::to_string(messageId) +
                  ")");
}

int FakeCallControl::TcpProtolBufEventReport(const uint8_t*, int32_t length) {
  ServiceLog::add("call:TcpProtolBufEventReport(" + std::to_string(length) + ")");
  return 0;
}

FakeCallScript FakeCallControl::script;

void FakeCallScript::addCamera(int32_t index, const std::string& name,
                               std::vector<CameraCapability> modes) {
  capabilities.push_back(std::move(modes));
  cameras.emplace_back();
  CameraInfo& camera = cameras.back();
  camera.index = index;
  std::snprintf(camera.name, sizeof camera.name, "%s", name.c_str());
  // Capability lists may move as cameras are added: point at them again, all of them.
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    cameras[i].capabilityCount = static_cast<int32_t>(capabilities[i].size());
    cameras[i].capabilities = capabilities[i].empty() ? nullptr : capabilities[i].data();
  }
}

int FakeCallControl::record(const char* operation, std::initializer_list<int64_t> numbers,
                            const std::optional<std::string>& text) {
  std::string entry = std::string("call:") + operation;
  if (script.withArguments) {
    std::string arguments;
    for (const int64_t number : numbers) {
      if (!arguments.empty()) arguments += ",";
      arguments += std::to_string(number);
    }
    if (text) {
      if (!arguments.empty()) arguments += ",";
      arguments += *text;
    }
    entry += "(" + arguments + ")";
  }
  ServiceLog::add(std::move(entry));
  const auto scripted = script.results.find(operation);
  return scripted == script.results.end() ? kResult : scripted->second;
}

int FakeCallControl::getCameraInfo(CameraInfo** cameras) {
  const int result = record("getCameraInfo");
  if (script.results.count("getCameraInfo") == 0) {
    if (cameras) *cameras = script.cameras.empty() ? nullptr : script.cameras.data();
    return static_cast<int>(script.cameras.size());
  }
  return result;
}

const char* FakeCallControl::getCurrentCall() {
  return script.currentCall.empty() ? nullptr : script.currentCall.c_str();
}

int FakeCallControl::getAudioConfigEnabled(int32_t type, bool* enabled, int32_t* mode) {
  const int result = record("getAudioConfigEnabled", {type});
  if (enabled) *enabled = script.audioConfigEnabled;
  if (mode) *mode = script.audioConfigMode;
  return result;
}

int FakeCallControl::getCallStatistics(const char* callId, bool isVideo,
                                       MediaStatisticsInfo* statistics) {
  const int result = record("getCallStatistics", {isVideo}, callId ? callId : "null");
  if (statistics) *statistics = script.statistics;
  return result;
}

int FakeCallControl::getNetworkStatistic(const char* callId, int64_t* duration,
                                         int64_t* sendTotalSim, int64_t* recvTotalSim,
                                         int64_t* sendTotalWifi, int64_t* recvTotalWifi) {
  const int result = record("getNetworkStatistic", {}, callId ? callId : "null");
  int64_t* outputs[] = {duration, sendTotalSim, recvTotalSim, sendTotalWifi, recvTotalWifi};
  for (std::size_t i = 0; i < 5; ++i) {
    if (outputs[i]) *outputs[i] = script.network[i];
  }
  return result;
}

int FakeCallControl::getUserData(int32_t type, char* buffer, int32_t size) {
  const int result = record("getUserData", {type});
  if (buffer && size > 0) {
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", type == 2 ? script.userData.c_str() : "");
  }
  return script.results.count("getUserData") ? result : 0;
}

FakeFileClient::~FakeFileClient() {
  for (std::thread& job : jobs_) job.join();
  ServiceLog::add("file:destroy");
}

int FakeFileClient::SetFileServerAddr(const char* host, int32_t port) {
  ServiceLog::add(std::string("file:SetFileServerAddr(") + host + "," + std::to_string(port) + ")");
  return 0;
}

void FakeFileClient::SetLoadBalancerAddr(const char* host, int32_t port) {
  ServiceLog::add(std::string("file:SetLoadBalancerAddr(") + host + "," + std::to_string(port) +
                  ")");
}

int FakeFileClient::Stop() {
  ServiceLog::add("file:Stop");
  return 0;
}

int FakeFileClient::AsynUploadUserDeviceDetail(uint32_t* clientNo, const char* companyId,
                                               const char* companyPwd, const char* device,
                                               const char*, const char*, const char*,
                                               const char* pushToken, int32_t latitude,
                                               int32_t longitude) {
  ServiceLog::add(std::string("file:AsynUploadUserDeviceDetail(") + companyId + "," + companyPwd +
                  "," + (device ? device : "null") + "," + (pushToken ? pushToken : "null") + "," +
                  std::to_string(latitude) + "," + std::to_string(longitude) + ")");
  if (*clientNo == 0) *clientNo = 1;
  const uint32_t number = *clientNo;
  QVCore* core = &core_;
  ++g_fakeThreadsRunning;
  jobs_.emplace_back([core, number] {
    core->m_callbacks.deviceDetailDone(core, number, 200);
    --g_fakeThreadsRunning;
  });
  return 0;
}

int FakeFileClient::AsynDownloadServerAddrFile(uint32_t* clientNo, const char* url,
                                               const char* companyPwd, const char* companyId,
                                               const char* localPath, uint32_t offset,
                                               uint32_t version, int32_t type, int32_t extra) {
  ServiceLog::add(std::string("file:AsynDownloadServerAddrFile(") + (url ? url : "null") + "," +
                  companyPwd + "," + companyId + "," + localPath + "," + std::to_string(offset) +
                  "," + std::to_string(version) + "," + std::to_string(type) + "," +
                  std::to_string(extra) + ")");
  if (downloadResult != 0) return downloadResult;
  if (*clientNo == 0) *clientNo = ++lastDownloadJob_;
  return 0;
}

int FakeTransport::init(const QVTransportOps& given) {
  ServiceLog::add("transport:init");
  ops = given;
  receiveThread_.start();
  return 0;
}

void FakeTransport::quit() {
  ServiceLog::add("transport:quit");
  holdSends(false);  // a held send must not keep the request thread from its stop
  receiveThread_.stop();
}

void FakeTransport::setKeepaliveInterval(int32_t ms) {
  keepAliveIntervalMs = ms;
  ServiceLog::add("transport:keepalive(" + std::to_string(ms) + ")");
}

void FakeTransport::setConnectTimeout(int32_t ms) {
  connectTimeoutMs = ms;
  ServiceLog::add("transport:connectTimeout(" + std::to_string(ms) + ")");
}

int FakeTransport::sendMessage(const uint8_t* frame, int32_t length, const char* host, int32_t port,
                               int32_t linkMode) {
  MsgLiteInner envelope;
  ProtoFrameBuffer::decodeMessage(&envelope, frame, length);
  std::unique_lock guard(sendLock_);
  sent_.push_back(
      {envelope.type(), envelope.clientno(), linkMode, host, port,
       std::string(reinterpret_cast<const char*>(frame), static_cast<std::size_t>(length))});
  released_.wait(guard, [this] { return !held_; });
  if (scripted_.empty()) return otherwise_;
  const int result = scripted_.front();
  scripted_.erase(scripted_.begin());
  return result;
}

void FakeTransport::closeAll() { ServiceLog::add("transport:closeAll"); }

int FakeTransport::closeConnection(const char* host, int32_t port) {
  ServiceLog::add("transport:closeConnection(" + std::string(host ? host : "") + ":" +
                  std::to_string(port) + ")");
  return 0;
}

int32_t FakeTransport::keepAlive(int32_t force) {
  if (force == 0) ServiceLog::add("transport:keepAlive(0)");
  return 60;
}

void FakeTransport::scriptSends(std::vector<int> results, int otherwise) {
  std::lock_guard guard(sendLock_);
  scripted_ = std::move(results);
  otherwise_ = otherwise;
}

void FakeTransport::holdSends(bool hold) {
  {
    std::lock_guard guard(sendLock_);
    held_ = hold;
  }
  released_.notify_all();
}

std::vector<FakeTransport::Sent> FakeTransport::sent() {
  std::lock_guard guard(sendLock_);
  return sent_;
}
