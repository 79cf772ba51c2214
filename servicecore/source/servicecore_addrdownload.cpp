// Fetching a newer server-address file from the file server and putting it in place.

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "servicecore/source/QVFileClient.h"
#include "servicecore/source/common.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_addrselect.h"
#include "servicecore/source/servicecore_files.h"
#include "servicecore/source/servicecore_globals.h"
#include "servicecore/source/servicecore_link.h"
#include "servicecore/source/QVprotobuf/login/UserAuthRequest.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

constexpr int32_t kServerFileRequestType = 1;
constexpr int32_t kServerFileRetries = 3;
constexpr int32_t kRetryDelayMicroseconds = 1000000;
constexpr int kIdleChecks = 60;
constexpr int32_t kIdleCheckMicroseconds = 1000000;

// Guards m_downloadServerAddrFileId, m_DownloadServerAddrFile and m_serverFileUrl, which the
// client sets on its own thread while a failing login reads it. Held while the file client
// starts a job, so that the job's completion, on its own thread, finds the job's number in
// place. The file client never completes a job on the caller's thread.
std::mutex& downloadLock() {
  static std::mutex lock;
  return lock;
}

// What the core asked of the job, as the file client hands its record back.
struct ServerFileTask {
  uint32_t version = 0;
  int32_t policy = 0;
  std::string url;  // empty when none was given
};

ServerFileTask taskOf(const FileJobRecord* job) {
  ServerFileTask task;
  if (!job) return task;
  task.version = job->version;
  task.policy = job->extra;
  task.url.assign(job->address, strnlen(job->address, sizeof job->address));
  return task;
}

// The new Connector should not cut off answers still on their way: wait (a minute at most) until
// nothing but a login is queued or awaited, or a login is already being made.
void waitForIdleLink(QVCore* core) {
  QVserviceManage& manage = *core->m_serviceManage;
  for (int check = 0; check < kIdleChecks; ++check) {
    std::size_t logins = 0;
    const std::size_t pending = manage.CountPendingRequests(qvproto::kUserAuthType, logins);
    const int32_t authState = core->m_authState;
    if ((manage.GetReqQueueSize() == 0 && pending == logins) || authState == kAuthLoginSent ||
        authState == kAuthWaitingForLogin) {
      return;
    }
    if (SleepMicroseconds(kIdleCheckMicroseconds) != 0) return;
  }
}

int installServerFile(QVCore* core, const std::string& downloaded, const ServerFileTask& task) {
  core->m_serverFileRetries = kServerFileRetries;
  uint32_t version = 0;
  const int read = qvcore_read_serverxml(core, downloaded.c_str(), &version);
  if (read != 0) return read;
  const uint32_t inUse = core->m_XMLverson;
  if (version == inUse) {
    QV_TRACE("qvcore_process_ondownload_serverfile,return ,version=%u,m_XMLverson=%u", version,
             inUse);
    return 0;
  }

  const std::string& file = core->m_ServerAddrFileName;
  const std::string backup = file + ".bak";
  std::remove(backup.c_str());
  int renamed = std::rename(file.c_str(), backup.c_str());
  QV_TRACE("qvcore_process_ondownload_serverfile,rename,ret=%d,m_ServerAddrFileName=%s,bak_name=%s",
           renamed, file.c_str(), backup.c_str());
  renamed = std::rename(downloaded.c_str(), file.c_str());
  QV_TRACE(
      "qvcore_process_ondownload_serverfile,rename,ret=%d,m_DownloadServerAddrFile=%s,"
      "m_ServerAddrFileName=%s",
      renamed, downloaded.c_str(), file.c_str());
  ProxyAddrMapEraseByVersion(core, static_cast<int32_t>(inUse));
  core->m_XMLverson = version;
  qvcore_set_ServerArr_policy(core, 0, kProxyFileServer);
  qvcore_set_ServerArr_policy(core, 0, kProxyLvs);

  QVserviceManage& manage = *core->m_serviceManage;
  if (task.policy == kReconnectOnInstall) {
    waitForIdleLink(core);
    manage.ClearSimplyLoginToken();
    // The connector of the new file, not a redirect left from before it.
    manage.SetRedirectAddress("", 0);
    qvcore_set_ServerArr_policy(core, 0, kProxyConnector);
    qvcore_reinit_network(core, 0);
  } else {
    std::string host;
    int32_t port = 0;
    ProxyAddrMapRandomSelect(core, host, port, kProxyConnector);
    manage.SetRedirectAddress(host.c_str(), port);
  }
  return 0;
}

}  // namespace

int qvcore_set_serverfile_dns(QVCore* core, bool enable, const char* host, int32_t port) {
  if (!enable) {
    core->m_serverFileEnabled = false;
    return 0;
  }
  if (!host || !*host) {
    QV_TRACE("qvcore_set_ServerArr,%sdns\n", host ? "==" : "NULL==");
    return kErrInvalidParameter;
  }
  {
    std::lock_guard guard(downloadLock());
    core->m_serverFileUrl = std::string("http://") + host + ":" + std::to_string(port) +
                            "/2015-03-26/Corp/marisovela/Download/Attach";
  }
  core->m_serverFileEnabled = true;
  return 0;
}

std::string qvcore_server_file_url(QVCore* core) {
  std::lock_guard guard(downloadLock());
  return core->m_serverFileUrl;
}

int qvcore_download_serverfile(QVCore* core, uint32_t version, const char* url, int32_t policy) {
  const uint32_t inUse = core->m_XMLverson;
  if (url) {
    QV_TRACE("qvcore_download_serverfile,version=%u,m_XMLverson=%u,url=%s", version, inUse, url);
  } else {
    QV_TRACE("qvcore_download_serverfile,version=%u,m_XMLverson=%u", version, inUse);
  }
  if (version == inUse) return 0;

  std::lock_guard guard(downloadLock());
  core->m_DownloadServerAddrFile = core->m_ServerAddrFileName + ".tmp";
  // A missing URL is a source of its own, never the default one.
  if (core->m_downloadServerAddrFileId != 0 && url && core->m_serverFileUrl == url) {
    QV_TRACE("qvcore_download_serverfile,m_downloadServerAddrFileId=%u,>0 return,is downloading",
             core->m_downloadServerAddrFileId);
    return 0;
  }
  core->m_downloadServerAddrFileId = 0;
  const QVCompanyAccount account = qvcore_company_account();
  const int result = core->m_fileClient->AsynDownloadServerAddrFile(
      &core->m_downloadServerAddrFileId, url, account.password.c_str(), account.id.c_str(),
      core->m_DownloadServerAddrFile.c_str(), 0, version, kServerFileRequestType, policy);
  if (result != 0) core->m_downloadServerAddrFileId = 0;
  return result;
}

int qvcore_process_ondownload_serverfile(QVCore* core, uint32_t clientNo, int32_t reason,
                                         int32_t offset, FileJobRecord* job) {
  QV_TRACE("qvcore_process_ondownload_serverfile,clientNo=%u,reason=%d,offset=%d", clientNo, reason,
           offset);
  std::string downloaded;
  {
    std::lock_guard guard(downloadLock());
    // Number 0 is no job: no completion can claim it.
    if (clientNo == 0 || clientNo != core->m_downloadServerAddrFileId) return 0;
    core->m_downloadServerAddrFileId = 0;
    downloaded = core->m_DownloadServerAddrFile;
  }
  const ServerFileTask task = taskOf(job);
  if (reason == 0) return installServerFile(core, downloaded, task);
  if (reason != kErrFileServerUnreachable || core->m_serverFileRetries <= 0) return 0;
  if (SleepMicroseconds(kRetryDelayMicroseconds) != 0) return 0;
  --core->m_serverFileRetries;
  return qvcore_download_serverfile(core, task.version,
                                    task.url.empty() ? nullptr : task.url.c_str(), task.policy);
}
