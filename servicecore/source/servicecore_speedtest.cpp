// The speed test the service orders: one network-check job per address, each result sent at once
// or written to the result file that is uploaded once every result is in.

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "servicecore/source/QVFileClient.h"
#include "servicecore/source/QVprotobuf/login/SpeedTest.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/common.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_files.h"
#include "servicecore/source/servicecore_globals.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

constexpr int32_t kSpeedTestOneAddress = 2;
constexpr int32_t kSpeedResultAtOnce = 2;
constexpr int32_t kSpeedResultFileThenUpload = 1;
constexpr int32_t kEveryAddressKind = 4;
constexpr int32_t kCheckOverUdp = 0;
constexpr char kSpeedResultFileName[] = "speedResult";
// An order from the service never makes the client probe for longer than this.
constexpr int32_t kMaxProbesPerAddress = 50;
constexpr int32_t kMaxProbeTimeOutMs = 5000;
constexpr int32_t kMaxProbeIntervalMs = 5000;

struct SpeedProbe {
  std::string host;
  int32_t port = 0;
};

}  // namespace

int qvcore_ping_server(QVCore* core, int32_t policy, int32_t uploadPolicy, const char* clientIp,
                       const char* host, int32_t port, int32_t type, int32_t count,
                       int32_t timeOut, int32_t sendIntervals) {
  QV_TRACE("qvcore_ping_server,policy=%d,uploadpolicy=%d,clientIp=%s,p_addr=%s,port=%d,type=%d,"
           "count=%d,timeOut=%d ms,sendIntervals=%d ms",
           policy, uploadPolicy, clientIp ? clientIp : "", host ? host : "", port, type, count,
           timeOut, sendIntervals);
  if (timeOut <= 0) {
    const int32_t network = g_NetworkType;
    timeOut = network > 0 && network < kNetworkTypeCount ? g_connectTimeoutTableMs[network].load()
                                                         : kDefaultConnectTimeoutMs;
  }
  count = std::min(count, kMaxProbesPerAddress);
  timeOut = std::min(timeOut, kMaxProbeTimeOutMs);
  sendIntervals = std::clamp(sendIntervals, 0, kMaxProbeIntervalMs);

  std::vector<SpeedProbe> probes;
  if (policy == kSpeedTestOneAddress) {
    probes.push_back({host ? host : "", port});
  } else {
    std::lock_guard<std::mutex> lock(core->m_proxyAddrsLock);
    for (const auto& [key, entry] : core->m_ServiceCoreProxyAddrMap) {
      if (type == kEveryAddressKind || entry.type == type) probes.push_back({entry.host, entry.port});
    }
  }
  if (uploadPolicy == kSpeedResultFileThenUpload) {
    qvcore_set_speed_result(1, core->m_ServerAddrFileDir + kSpeedResultFileName);
    core->m_speedTestCount += static_cast<int32_t>(probes.size());
  }
  if (probes.empty()) return kErrNoServerAddress;
  int result = 0;
  for (const SpeedProbe& probe : probes) {
    uint32_t clientNo = 0;
    result = core->m_fileClient->AsynCheckNetStat(&clientNo, uploadPolicy, clientIp,
                                                  probe.host.c_str(), probe.port, kCheckOverUdp,
                                                  count, timeOut, sendIntervals);
    if (result != 0 && uploadPolicy == kSpeedResultFileThenUpload) --core->m_speedTestCount;
  }
  return result;
}

int qvcore_process_ping_server(QVCore* core, uint32_t clientNo, int32_t reason, int32_t avgDelay,
                               int32_t minDelay, int32_t maxDelay, FileJobRecord* job,
                               float lost) {
  if (!job) return 0;
  const std::string host = CopyLimited(job->checkHost, 31);
  const std::string clientIp = CopyLimited(job->clientIp, 31);
  QV_TRACE("qvcore_process_ping_server,clientNo=%u,reason=%d,minDelay=%d,maxDelay=%d,avgdelay=%d,"
           "lost=%f,g_NetworkType=%d,ip=%s,port=%d,clientIp=%s,policy=%d",
           clientNo, reason, minDelay, maxDelay, avgDelay, static_cast<double>(lost),
           g_NetworkType.load(), host.c_str(), job->checkPort, clientIp.c_str(), job->uploadPolicy);
  if (job->uploadPolicy == kSpeedResultAtOnce) {
    uint32_t number = 0;
    core->m_serviceManage->AsynIpSpeedResult(
        &number, g_NetworkType, g_NetSubType, host.c_str(), job->checkPort,
        static_cast<int32_t>(qvproto::lostPercent(lost)), avgDelay, minDelay, maxDelay);
    return 0;
  }
  const QVserviceManage::LoginData login = core->m_serviceManage->loginData();
  const std::string netId = qvcore_net_id();
  char line[512] = {};
  std::snprintf(line, sizeof line, "%s,%s,%s,%s,%f,%f,%d,%d,%s,%d,%f,%d,%d,%d,%lld\r\n",
                login.appId.c_str(), login.userName.c_str(), netId.c_str(), clientIp.c_str(),
                static_cast<double>(g_latitude.load()), static_cast<double>(g_longitude.load()),
                g_NetworkType.load(), g_NetSubType.load(), host.c_str(), job->checkPort,
                static_cast<double>(lost), avgDelay, minDelay, maxDelay,
                static_cast<long long>(GetTimeOfDayMs()));
  QV_TRACE("qvcore_process_ping_server,pJsonResult=%s", line);
  ++core->m_speedResultCount;
  const std::string file = core->m_ServerAddrFileDir + kSpeedResultFileName;
  qvcore_set_speed_result_file(file);
  if (std::FILE* out = std::fopen(file.c_str(), "ab")) {
    std::fputs(line, out);
    std::fclose(out);
  }
  if (core->m_speedResultCount >= core->m_speedTestCount) qvcore_upload_speed_result(core);
  return 0;
}
