#pragma once

#include <cstdint>

class QVCore;
struct FileJobRecord;

// File jobs of the core and the work that follows their completion: attachments and log uploads,
// the server-address file, the file-server and load-balancer choice, the speed test.

int qv_UploadFile(QVCore* core, uint32_t* clientNo, const char* url, const char* fileId,
                  const char* companyId, const char* companyPwd, const char* localPath,
                  const char* receiver, const char* userData, int32_t msgType, int32_t offset,
                  int32_t uploadKind, const char* linkId, const char* resolution, int32_t rotation,
                  bool flag);
int qv_DownloadFile(QVCore* core, uint32_t* clientNo, const char* fileUrl, const char* uuid,
                    const char* localPath, int32_t offset, int32_t msgType);
int qv_process_onupload_file(QVCore* core, uint32_t clientNo, int32_t reason, int32_t offset,
                             FileJobRecord* job);
// 0, or the inflation's error when a downloaded compressed file cannot be restored.
int qv_process_ondownload_file(QVCore* core, uint32_t clientNo, int32_t reason, int32_t offset,
                               FileJobRecord* job);
int qvcore_compressAndUploadLogfile(QVCore* core, bool enable, int32_t level, int32_t policy,
                                    int64_t timeOutStamp);

// Loads the server-address file into the table.
int qvcore_set_ServerArr(QVCore* core, const char* path, const char* sdkVersion, int32_t sandbox);
// Where newer address files are downloaded from; 0, or kErrInvalidParameter.
int qvcore_set_serverfile_dns(QVCore* core, bool enable, const char* host, int32_t port);
int qvcore_process_ondownload_serverfile(QVCore* core, uint32_t clientNo, int32_t reason,
                                         int32_t offset, FileJobRecord* job);

// A file-client job ended with reason; 171251 moves the file client to another file server.
int qvcore_process_fileserver_state(QVCore* core, uint32_t clientNo, int32_t reason);
// The load balancer failed; another one is chosen.
int qvcore_process_lvsserver_state(QVCore* core, const char* ip, int32_t port);
// One speed-test probe ended.
int qvcore_process_ping_server(QVCore* core, uint32_t clientNo, int32_t reason, int32_t avgDelay,
                               int32_t minDelay, int32_t maxDelay, FileJobRecord* job, float lost);
