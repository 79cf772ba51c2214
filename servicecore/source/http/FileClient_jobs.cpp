// The file client's other jobs: trace-log upload, server-address file, device detail and the
// speed-test result upload.

#include <cjson/cJSON.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "servicecore/source/common.h"
#include "servicecore/source/http/FileClient.h"
#include "servicecore/source/http/FileClientJob.h"
#include "servicecore/source/http/HttpSocket.h"
#include "servicecore/source/http/http_C.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

// The server-address file's head must end within this many bytes.
constexpr std::size_t kServerFileHeadLimit = 1024;

// A POST with a JSON answer expected and a body given by its length only.
std::string buildUploadHead(const FileClient::Target& target, uint32_t length, int& built) {
  HttpRequest request;
  request.SetURI(target.uri.c_str());
  request.SetMethod(HTTP_METHOD_POST);
  request.SetAccept("application/json");
  request.SetContentType("application/octet-stream");
  request.SetHost(target.hostHeader.c_str());
  request.SetContentData(kHttpLengthOnlyBody, static_cast<int32_t>(length));
  std::string head;
  built = request.BuildRequest(head);
  return head;
}

}  // namespace

int FileClient::AsynUploadLogFile(uint32_t* clientNo, const char* url, const char* localPath,
                                  const char* companyId, const char* companyPwd) {
  if (!clientNo || !hasText(localPath)) return kErrFileBadArgument;
  FileJobRecord job;
  if (!fillJobField(job.address, url) || !fillJobField(job.localFile, localPath) ||
      !fillJobField(job.companyId, companyId) ||
      !fillJobField(job.companyPassword, companyPwd)) {
    return kErrFileBadArgument;
  }
  return startJob(clientNo, job, &FileClient::onAsynUploadLogFile);
}

void FileClient::onAsynUploadLogFile(uint32_t clientNo) {
  FileJobRecord job;
  const int result = uploadLogFile(clientNo, job);
  if (owner_.callbacks && owner_.callbacks->uploadLogDone) {
    owner_.callbacks->uploadLogDone(owner_.core, clientNo, result);
  }
}

int FileClient::uploadLogFile(uint32_t clientNo, FileJobRecord& job) {
  if (GetJob(clientNo, job) != 0) return kErrFileJobGone;
  LocalFile file = openLocalFile(job.localFile, "rb");
  if (!file) return kErrFileOpen;
  const long length = localFileLength(file.get());
  if (length < 0 || length > UINT32_MAX) return kErrFileOpen;
  char baseName[256] = {};
  GetFileBaseName(baseName, job.localFile, sizeof baseName - 1);
  const FileLoginIdentity login = owner_.identity ? owner_.identity() : FileLoginIdentity{};
  const std::string query = "appId=" + escapeQueryValue(login.appId.c_str()) +
                            "&userName=" + escapeQueryValue(login.userAccount.c_str()) +
                            "&fileName=" + escapeQueryValue(baseName);
  Target target;
  if (!resolveTarget(job.address, formatText("/2015-03-26/Corp/%s/Upload/Log", job.companyId),
                     query, target)) {
    return kErrFileBadArgument;
  }
  int built = 0;
  const std::string head = buildUploadHead(target, static_cast<uint32_t>(length), built);
  if (built < 0) return kErrFileHeadNotBuilt;
  auto socket = openConnection(target.host, target.port);
  if (!socket) return kErrFileConnect;
  uint32_t offset = 0;
  if (const int sent = sendFileBody(*socket, head, file.get(), clientNo, true, offset,
                                    static_cast<uint32_t>(length), nullptr);
      sent != 0) {
    return sent;
  }
  std::string body;
  const int result = readJsonAnswer(*socket, "onAsynUploadLogFile", 0, nullptr, body);
  QV_TRACE("onAsynUploadLogFile,ret=%d,msgId=%u,fileName=%s,strUri=%s,ContentData()=%s", result,
           clientNo, job.localFile, target.uri.c_str(), body.c_str());
  return result;
}

int FileClient::AsynDownloadServerAddrFile(uint32_t* clientNo, const char* url,
                                           const char* companyPwd, const char* companyId,
                                           const char* localPath, uint32_t offset,
                                           uint32_t version, int32_t type, int32_t extra) {
  if (!clientNo || !hasText(companyPwd) || !hasText(companyId) || !hasText(localPath)) {
    return kErrFileBadArgument;
  }
  FileJobRecord job;
  if (!fillJobField(job.address, url) || !fillJobField(job.fileId, companyPwd) ||
      !fillJobField(job.companyId, companyId) || !fillJobField(job.localFile, localPath)) {
    return kErrFileBadArgument;
  }
  job.offset = offset;
  job.version = version;
  job.messageType = type;
  job.extra = extra;
  return startJob(clientNo, job, &FileClient::onAsynDownloadServerAddrFile);
}

void FileClient::onAsynDownloadServerAddrFile(uint32_t clientNo) {
  FileJobRecord job;
  uint32_t written = 0;
  const int result = downloadServerFile(clientNo, job, written);
  if (owner_.callbacks && owner_.callbacks->serverAddrFileDone) {
    owner_.callbacks->serverAddrFileDone(owner_.core, clientNo, result,
                                         static_cast<int32_t>(written), &job);
  }
}

int FileClient::downloadServerFile(uint32_t clientNo, FileJobRecord& job, uint32_t& written) {
  if (GetJob(clientNo, job) != 0) return kErrFileJobGone;
  LocalFile file = openLocalFile(job.localFile, "wb");
  if (!file) return kErrFileOpen;
  std::string signature;
  std::string timeStamp;
  MakeSignature(signature, timeStamp, job.companyId, job.fileId);
  Target target;
  if (!resolveTarget(job.address, formatText("/2015-03-26/Corp/%s/Download/Attach", job.companyId),
                     "sig=" + signature, target)) {
    return kErrFileBadArgument;
  }
  HttpRequest request;
  request.SetURI(target.uri.c_str());
  request.SetMethod(HTTP_METHOD_POST);
  request.SetAccept("application/json");
  request.SetContentType("application/octet-stream");
  request.SetAuthorizationData(timeStamp.c_str());
  request.SetHost(target.hostHeader.c_str());
  const std::string body = formatText("{ 'type':'%d','version':'%u'}", job.messageType, job.version);
  request.SetContentData(body.c_str(), -1);
  std::string head;
  if (request.BuildRequest(head) < 0) return kErrFileHeadNotBuilt;
  auto socket = openConnection(target.host, target.port);
  if (!socket) return kErrFileConnect;
  socket->SendAll(head.data(), head.size());

  BodyReading reading;
  if (const int headResult = readDownloadHead(*socket, kServerFileHeadLimit, false, reading);
      headResult != 0) {
    return headResult;
  }
  if (reading.start > 0) return kErrFileRangeAhead;  // nothing is written yet
  if (reading.bodyLength < 0) return kErrFileNoContentLength;
  // The server answers a refusal as a JSON object in place of the file.
  auto refusal = [](const char* data, std::size_t size) {
    cJSON* json = cJSON_ParseWithLength(data, size);
    if (!json) return 0;
    int32_t status = 0;
    for (const cJSON* item = json->child; item; item = item->next) {
      if (item->string && strcasecmp(item->string, "statusCode") == 0 && cJSON_IsString(item)) {
        status = static_cast<int32_t>(std::strtol(item->valuestring, nullptr, 10));
      }
    }
    cJSON_Delete(json);
    return static_cast<int>(status);
  };
  return receiveBody(*socket, clientNo, file.get(), static_cast<uint32_t>(reading.bodyLength),
                     written, false, refusal);
}

int FileClient::AsynUploadUserDeviceDetail(uint32_t* clientNo, const char* companyId,
                                           const char* companyPwd, const char* device,
                                           const char* mac, const char* imsi,
                                           const char* phoneNumber, const char* pushToken,
                                           int32_t latitude, int32_t longitude) {
  if (!clientNo || !hasText(companyId) || !hasText(companyPwd)) return kErrFileBadArgument;
  const FileLoginIdentity login = owner_.identity ? owner_.identity() : FileLoginIdentity{};
  cJSON* json = cJSON_CreateObject();
  if (!json) {
    QV_TRACE("%s,ret=%d\n", "AsynUploadUserDeviceDetail", kErrFileBadArgument);
    return kErrFileBadArgument;
  }
  auto add = [json](const char* name, const std::string& value) {
    cJSON_AddItemToObject(json, name, cJSON_CreateString(value.c_str()));
  };
  auto addGiven = [&add](const char* name, const char* value) {
    if (hasText(value)) add(name, value);
  };
  add("deviceNo", login.deviceNo);
  add("deviceType", std::to_string(login.deviceType));
  add("userAcc", login.appId + "#" + login.userAccount);
  add("softVersion", login.softVersion);
  addGiven("deviceAgent", device);
  addGiven("macAddr", mac);
  addGiven("imsi", imsi);
  addGiven("phoneNum", phoneNumber);
  addGiven("deviceToken", pushToken);
  add("latitude", std::to_string(latitude));
  add("longitude", std::to_string(longitude));
  char* printed = cJSON_Print(json);
  cJSON_Delete(json);
  const std::string text = printed ? printed : "";
  cJSON_free(printed);
  QV_TRACE("%s,reason=%d,jsonstr=%s\n", "AsynUploadUserDeviceDetail", 0, text.c_str());

  FileJobRecord job;
  // A detail that does not fit its field is refused rather than sent cut into invalid JSON.
  if (!fillJobField(job.companyId, companyId) || !fillJobField(job.companyPassword, companyPwd) ||
      !fillJobField(job.messageDomain, text.c_str())) {
    return kErrFileBadArgument;
  }
  return startJob(clientNo, job, &FileClient::onAsynUploadUserDeviceDetail);
}

void FileClient::onAsynUploadUserDeviceDetail(uint32_t clientNo) {
  FileJobRecord job;
  const int result = uploadDeviceDetail(clientNo, job);
  if (owner_.callbacks && owner_.callbacks->deviceDetailDone) {
    owner_.callbacks->deviceDetailDone(owner_.core, clientNo, result);
  }
}

int FileClient::uploadDeviceDetail(uint32_t clientNo, FileJobRecord& job) {
  if (GetJob(clientNo, job) != 0) return kErrFileJobGone;
  std::string signature;
  std::string timeStamp;
  MakeSignature(signature, timeStamp, job.companyId, job.companyPassword);
  const Address upload = uploadAddress();
  const std::string hostHeader = upload.host + ":" + std::to_string(upload.port);
  const std::string uri = "http://" + hostHeader + "/2015-03-26/Corp/" + job.companyId +
                          "/IM/UserDeviceDetail?sig=" + signature;
  HttpRequest request;
  request.SetURI(uri.c_str());
  request.SetMethod(HTTP_METHOD_POST);
  request.SetAccept("application/json");
  request.SetContentType("application/json;charset=UTF-8");
  request.SetHost(hostHeader.c_str());
  request.SetContentData(job.messageDomain, -1);
  std::string head;
  if (request.BuildRequest(head) < 0) return kErrFileHeadNotBuilt;
  auto socket = openConnection(upload.host, upload.port);
  if (!socket) return kErrFileConnect;
  socket->SendAll(head.data(), head.size());
  std::string body;
  int result = readJsonAnswer(*socket, "onAsynUploadUserDeviceDetail", 0, nullptr, body);
  if (result == 0) result = 200;
  QV_TRACE("%s,ret=%d,msgId=%u,json=%s,strUri=%s,ContentData()=%s", "onAsynUploadUserDeviceDetail",
           result, clientNo, job.messageDomain, uri.c_str(), body.c_str());
  return result;
}

int FileClient::synUpdateCheckNetResultPath(const char* path, const char* companyId,
                                            const char*) {
  if (!hasText(path) || !hasText(companyId)) return kErrFileBadArgument;
  LocalFile file = openLocalFile(path, "rb");
  if (!file) return kErrFileOpen;
  const long length = localFileLength(file.get());
  if (length < 0 || length > UINT32_MAX) return kErrFileOpen;
  const Address upload = uploadAddress();
  Target target;
  target.host = upload.host;
  target.port = upload.port;
  target.hostHeader = upload.host + ":" + std::to_string(upload.port);
  target.uri = "http://" + target.hostHeader + "/2015-03-26/Corp/" + companyId + "/Upload/IpSpeed";
  auto socket = openConnection(target.host, target.port);
  if (!socket) return kErrFileConnect;
  int built = 0;
  const std::string head = buildUploadHead(target, static_cast<uint32_t>(length), built);
  if (built < 0) return kErrFileHeadNotBuilt;
  uint32_t offset = 0;
  if (const int sent = sendFileBody(*socket, head, file.get(), 0, false, offset, 0, nullptr);
      sent != 0) {
    return sent;
  }
  std::string body;
  const int result = readJsonAnswer(*socket, "synUpdateCheckNetResultPath", 0, nullptr, body);
  QV_TRACE("synUpdateCheckNetResultPath,ret=%d,ContentData()=%s", result, body.c_str());
  return result;
}
