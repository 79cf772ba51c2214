#pragma once

#include <cstdint>
#include <string>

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
// The server's trace order: enable stores the upload deadline and policy; disable closes the
// trace and gzips and uploads the three log files (policy 2: only once on Wi-Fi or LAN). A log
// file stays until its upload has succeeded.
int qvcore_compressAndUploadLogfile(QVCore* core, bool enable, int32_t level, int32_t policy,
                                    int64_t timeOutStamp);
// A log upload ended: on success its log file and gzip copy go.
void qvcore_process_onupload_log(QVCore* core, uint32_t clientNo, int32_t reason);
// Deferred log uploads, checked on every keep-alive step: the deadline passed; on Wi-Fi or LAN.
void qvcore_check_log_upload_time(QVCore* core);
void qvcore_check_log_upload_network(QVCore* core);
// The speed-test results: whether their upload was asked for (1) and the file they are in.
void qvcore_set_speed_result(int32_t uploadFlag, const std::string& file);
void qvcore_set_speed_result_file(const std::string& file);
// Uploads the speed results once every test has its result, logged in, on Wi-Fi or LAN; then
// forgets them. 0, or the upload's failure (everything stays for the next call).
int qvcore_upload_speed_result(QVCore* core);
// gzip of a whole file (level 6) and back: 0; -2/-3 (-1/-2) when the input or output cannot be
// opened, -3 for a damaged gzip input.
int qv_compressFile2Gz(QVCore* core, const char* inFile, const char* outFile);
int qv_uncompressGz2File(QVCore* core, const char* inGzFile, const char* outFile);

// The server-address file: an XML document with the root "ServerAddr" (attribute "version") and
// the groups "Connector", "LVS" and "FileServer" of "server" elements ("host", "port",
// "priority"). A file that cannot be read whole (not XML, empty, a group, "server", "host" or
// "port" missing) is kErrServerFileUnreadable and leaves the table in use as it was.

// Remembers the file's path (and its directory), the sandbox flag and the SDK version text, then
// loads the file into the table with its priorities and hands each kind of server to its
// consumer (by priority in a group with priorities, else at random). The service manager's
// connector is emptied first, so a failed load leaves it without one. 0, kErrInvalidParameter
// or kErrServerFileUnreadable. Called on the client API's thread before the link starts; the
// paths are read-only afterwards.
int qvcore_set_ServerArr(QVCore* core, const char* path, const char* sdkVersion, int32_t sandbox);
// Reads a downloaded file into the table: every entry of priority 0 and of the file's version;
// its addresses must be clean host texts and real ports. Writes the file's version to *version
// once the document is read. Nothing else changes. 0, kErrInvalidParameter or
// kErrServerFileUnreadable.
int qvcore_read_serverxml(QVCore* core, const char* path, uint32_t* version);
// Writes the table to path (indented), replacing the file: 0, kErrInvalidParameter,
// kErrNoServerAddress for an empty table (nothing written), kErrServerFileBuild, or the XML
// library's save error.
int qvcore_write_serverxml(QVCore* core, const char* path);
// Writes the table to the file in use, keeping the previous file as its ".bak" backup; the
// backup is put back when the write fails.
void qvcore_save_serverxml(QVCore* core);
// Where newer address files are downloaded from; 0, or kErrInvalidParameter. Any thread.
int qvcore_set_serverfile_dns(QVCore* core, bool enable, const char* host, int32_t port);
// A copy of that source, for a thread other than the client's.
std::string qvcore_server_file_url(QVCore* core);
// Asks the file client for the address file of version (url may be null), into the file's
// ".tmp" copy. Nothing is asked for the version in use, nor for the source already being
// fetched. policy 1: reconnect to a new Connector once the file is in place. 0 or the file
// client's refusal.
int qvcore_download_serverfile(QVCore* core, uint32_t version, const char* url, int32_t policy);
// The download's completion (other jobs are ignored): a file of another version replaces the
// file in use (kept as ".bak") and the table, then new servers are chosen; a failure to connect
// is retried up to three times, a second apart. Runs on the file client's worker thread; with
// policy 1 it waits there (up to a minute) for the link to be idle before it reconnects.
int qvcore_process_ondownload_serverfile(QVCore* core, uint32_t clientNo, int32_t reason,
                                         int32_t offset, FileJobRecord* job);

// A file-client job ended with reason; 171251 moves the file client to another file server.
int qvcore_process_fileserver_state(QVCore* core, uint32_t clientNo, int32_t reason);
// The load balancer failed; another one is chosen.
int qvcore_process_lvsserver_state(QVCore* core, const char* ip, int32_t port);
// Starts a speed test of connector addresses (policy 1: every one held; 2: host and port), as the
// server orders in its login answer or a push. 0, or the file client's refusal.
int qvcore_ping_server(QVCore* core, int32_t policy, int32_t uploadPolicy, const char* clientIp,
                       const char* host, int32_t port, int32_t type, int32_t count,
                       int32_t timeOut, int32_t sendIntervals);
// One speed-test probe ended.
int qvcore_process_ping_server(QVCore* core, uint32_t clientNo, int32_t reason, int32_t avgDelay,
                               int32_t minDelay, int32_t maxDelay, FileJobRecord* job, float lost);
