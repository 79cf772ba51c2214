// The core's side of the file jobs: gzip of whole files, attachment uploads that send files of
// type 6 compressed and downloads that restore them, the trace-log upload the server orders and
// the speed-result upload.

#include <zlib.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "servicecore/source/QVFileClient.h"
#include "servicecore/source/common.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_files.h"
#include "servicecore/source/servicecore_globals.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

constexpr std::size_t kGzipBlock = 16384;
constexpr int32_t kCompressedFileType = 6;  // a file message sent gzipped
constexpr int32_t kPlainFileType = 7;       // the same, sent as it is
constexpr char kAttachmentGzSuffix[] = ".qvgz";
constexpr char kLogGzSuffix[] = ".gz";
constexpr int32_t kLogPolicyWifiOnly = 2;
constexpr int32_t kFileJobNetworkWifi = 1;
constexpr int32_t kFileJobNetworkLan = 5;
constexpr int32_t kAuthenticated = 2;

struct SpeedResultState {
  std::mutex lock;
  int32_t uploadFlag = -1;
  std::string file;
  bool uploading = false;  // one caller is sending the file
};
SpeedResultState& speedResults() {
  static auto* state = new SpeedResultState;
  return *state;
}

// The log files whose upload is running, by the job's number; deleted once it succeeds.
struct LogUploads {
  std::mutex lock;
  std::string files[3];
};
LogUploads& logUploads() {
  static auto* uploads = new LogUploads;
  return *uploads;
}

bool onWifiOrLan() {
  const int32_t type = g_NetworkType;
  return type == kFileJobNetworkWifi || type == kFileJobNetworkLan;
}

}  // namespace

int qv_compressFile2Gz(QVCore*, const char* inFile, const char* outFile) {
  if (inFile && outFile) QV_TRACE("qv_compressFile2Gz,inFile=%s,outfile=%s", inFile, outFile);
  std::FILE* in = inFile ? std::fopen(inFile, "rb") : nullptr;
  if (!in) {
    QV_TRACE("qv_compressFile2Gz,fopen err,inFile");
    return -2;
  }
  gzFile out = outFile ? gzopen(outFile, "wb6") : nullptr;
  if (!out) {
    std::fclose(in);
    QV_TRACE("qv_compressFile2Gz,fopen err,outfile");
    return -3;
  }
  std::vector<char> block(kGzipBlock);
  for (std::size_t read; (read = std::fread(block.data(), 1, block.size(), in)) > 0;) {
    gzwrite(out, block.data(), static_cast<unsigned>(read));
  }
  std::fclose(in);
  gzclose(out);
  return 0;
}

int qv_uncompressGz2File(QVCore*, const char* inGzFile, const char* outFile) {
  if (inGzFile && outFile) QV_TRACE("qv_uncompressGz2File,inGzFile=%s,outFile=%s", inGzFile, outFile);
  gzFile in = inGzFile ? gzopen(inGzFile, "rb") : nullptr;
  if (!in) {
    QV_TRACE("qv_uncompressGz2File,fopen err,inGzFile");
    return -1;
  }
  std::FILE* out = outFile ? std::fopen(outFile, "wb") : nullptr;
  if (!out) {
    gzclose(in);
    QV_TRACE("qv_uncompressGz2File,fopen err,outFile");
    return -2;
  }
  std::vector<char> block(kGzipBlock);
  int result = 0;
  for (int read; (read = gzread(in, block.data(), static_cast<unsigned>(block.size()))) != 0;) {
    // A damaged gzip file is an error, not a shorter file.
    if (read < 0) {
      result = -3;
      break;
    }
    std::fwrite(block.data(), 1, static_cast<std::size_t>(read), out);
  }
  gzclose(in);
  std::fclose(out);
  return result;
}

int qv_UploadFile(QVCore* core, uint32_t* clientNo, const char* url, const char* fileId,
                  const char* companyId, const char* companyPwd, const char* localPath,
                  const char* receiver, const char* userData, int32_t msgType, int32_t offset,
                  int32_t uploadKind, const char* linkId, const char* resolution,
                  int32_t rotation, bool) {
  char fileName[256] = {};
  if (localPath) GetFileBaseName(fileName, localPath, sizeof fileName - 1);
  auto start = [&](const char* path, int32_t type) {
    return core->m_fileClient->AsynUploadFile(clientNo, url, fileId, companyId, companyPwd, path,
                                              fileName, receiver, userData, type,
                                              static_cast<uint32_t>(offset), uploadKind, linkId,
                                              false, resolution, rotation);
  };
  if (msgType != kCompressedFileType) return start(localPath, msgType);
  if (!localPath || !*localPath) return kErrInvalidParameter;
  const std::string copy = std::string(localPath) + kAttachmentGzSuffix;
  QV_TRACE("qv_UploadFile,qv_compressFile2Gz,new=%s", copy.c_str());
  if (qv_compressFile2Gz(core, localPath, copy.c_str()) == 0) {
    const int result = start(copy.c_str(), kCompressedFileType);
    if (result != 0) std::remove(copy.c_str());
    return result;
  }
  std::remove(copy.c_str());
  return start(localPath, kPlainFileType);
}

int qv_process_onupload_file(QVCore*, uint32_t clientNo, int32_t reason, int32_t offset,
                             FileJobRecord* job) {
  QV_TRACE("qv_process_onupload_file,clientNo=%u,reason=%d,offset=%d", clientNo, reason, offset);
  if (job && job->messageType == kCompressedFileType && job->localFile[0]) {
    std::remove(job->localFile);  // the ".qvgz" copy, whatever the result
  }
  return 0;
}

int qv_DownloadFile(QVCore* core, uint32_t* clientNo, const char* fileUrl, const char* uuid,
                    const char* localPath, int32_t offset, int32_t msgType) {
  return core->m_fileClient->AsynDownloadFile(clientNo, fileUrl, uuid, localPath,
                                              static_cast<uint32_t>(offset), msgType);
}

int qv_process_ondownload_file(QVCore* core, uint32_t clientNo, int32_t reason, int32_t offset,
                               FileJobRecord* job) {
  QV_TRACE("qv_process_ondownload_file,clientNo=%u,reason=%d,offset=%d", clientNo, reason, offset);
  if (reason != 0 || !job || job->messageType != kCompressedFileType || !job->localFile[0]) {
    return 0;
  }
  const std::string path = job->localFile;
  const std::string copy = path + kAttachmentGzSuffix;
  const int renamed = std::rename(path.c_str(), copy.c_str());
  QV_TRACE("%s,rename,ret=%d,old=%s,new=%s", "qv_process_ondownload_file", renamed, path.c_str(),
           copy.c_str());
  if (renamed != 0) return kErrInflateFailed;
  if (qv_uncompressGz2File(core, copy.c_str(), path.c_str()) == 0) {
    std::remove(copy.c_str());
    return 0;
  }
  std::remove(path.c_str());
  std::rename(copy.c_str(), path.c_str());
  return kErrInflateFailed;
}

int qvcore_compressAndUploadLogfile(QVCore* core, bool enable, int32_t level, int32_t policy,
                                    int64_t timeOutStamp) {
  QV_TRACE("qvcore_compressAndUploadLogfile,enable=%d,level=%d,policy=%d,timeOutStamp=%lld",
           enable, level, policy, static_cast<long long>(timeOutStamp));
  if (enable) {
    if (timeOutStamp > 0) qv_set_log_upload_schedule(policy, timeOutStamp);
    return 0;
  }
  for (uint32_t& number : core->m_logUploadClientNo) number = 0;
  const QVLogUploadSettings settings = qv_log_upload_settings();
  qv_set_log_upload_schedule(settings.policy, -1);
  qv_trace_file_close();
  if (policy == kLogPolicyWifiOnly) {
    qv_set_log_upload_schedule(kLogPolicyWifiOnly, -1);
    return 0;
  }
  const QVCompanyAccount account = qvcore_company_account();
  int result = 0;
  for (int i = 0; i < 3; ++i) {
    const std::string& file = settings.logFiles[i];
    if (file.empty()) continue;
    const std::string compressed = file + kLogGzSuffix;
    if (qv_compressFile2Gz(core, file.c_str(), compressed.c_str()) != 0) continue;
    // The log itself stays until its upload has succeeded.
    {
      std::lock_guard<std::mutex> lock(logUploads().lock);
      logUploads().files[i] = file;
    }
    result = core->m_fileClient->AsynUploadLogFile(&core->m_logUploadClientNo[i], nullptr,
                                                   compressed.c_str(), account.id.c_str(), "");
  }
  return result;
}

void qvcore_process_onupload_log(QVCore* core, uint32_t clientNo, int32_t reason) {
  if (reason != 0 || clientNo == 0) return;
  for (int i = 0; i < 3; ++i) {
    if (core->m_logUploadClientNo[i] != clientNo) continue;
    std::string file;
    {
      std::lock_guard<std::mutex> lock(logUploads().lock);
      file.swap(logUploads().files[i]);
    }
    if (file.empty()) return;
    std::remove(file.c_str());
    std::remove((file + kLogGzSuffix).c_str());
  }
}

void qvcore_check_log_upload_time(QVCore* core) {
  const QVLogUploadSettings settings = qv_log_upload_settings();
  if (settings.deadline > 0 && linkEnabled && GetTimeSeconds() > settings.deadline) {
    qvcore_compressAndUploadLogfile(core, false, -1, settings.policy, -1);
    qv_set_log_upload_schedule(qv_log_upload_settings().policy, -1);
  }
}

void qvcore_check_log_upload_network(QVCore* core) {
  const QVLogUploadSettings settings = qv_log_upload_settings();
  if (settings.policy == kLogPolicyWifiOnly && linkEnabled && onWifiOrLan()) {
    qv_set_log_upload_schedule(-1, settings.deadline);
    qvcore_compressAndUploadLogfile(core, false, -1, -1, -1);
  }
}

void qvcore_set_speed_result(int32_t uploadFlag, const std::string& file) {
  std::lock_guard<std::mutex> lock(speedResults().lock);
  speedResults().uploadFlag = uploadFlag;
  speedResults().file = file;
}

void qvcore_set_speed_result_file(const std::string& file) {
  std::lock_guard<std::mutex> lock(speedResults().lock);
  speedResults().file = file;
}

int qvcore_upload_speed_result(QVCore* core) {
  std::string file;
  {
    // The keep-alive and the end of a speed test both get here: one of them uploads, and the
    // other does not read the file the first removes.
    std::lock_guard<std::mutex> lock(speedResults().lock);
    if (speedResults().uploadFlag != 1 || speedResults().uploading) return 0;
    if (core->m_authState != kAuthenticated || !linkEnabled || !onWifiOrLan() ||
        core->m_speedTestCount <= 0 || core->m_speedResultCount < core->m_speedTestCount ||
        speedResults().file.empty()) {
      return 0;
    }
    file = speedResults().file;
    speedResults().uploading = true;
  }
  const auto release = [](bool sent) {
    std::lock_guard<std::mutex> lock(speedResults().lock);
    speedResults().uploading = false;
    if (sent) speedResults().uploadFlag = -1;
  };
  const std::string compressed = file + kLogGzSuffix;
  if (qv_compressFile2Gz(core, file.c_str(), compressed.c_str()) != 0) {
    release(false);
    return 0;
  }
  const QVCompanyAccount account = qvcore_company_account();
  const int result = core->m_fileClient->synUpdateCheckNetResultPath(
      compressed.c_str(), account.id.c_str(), account.password.c_str());
  if (result != 0) {
    release(false);
    return result;
  }
  core->m_speedTestCount = 0;
  core->m_speedResultCount = 0;
  std::remove(file.c_str());
  std::remove(compressed.c_str());
  release(true);
  return 0;
}
