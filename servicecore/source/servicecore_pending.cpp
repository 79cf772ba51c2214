// Operations of the file jobs, the log upload and the speed test that the core's frame already
// calls. Each body here does the least that keeps the core consistent (trace, a refusal) and is
// replaced by the full operation in its own file; when this file is empty it goes.

#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_files.h"
#include "servicecore/source/servicecore_trace.h"

int qv_UploadFile(QVCore*, uint32_t*, const char*, const char*, const char*, const char*,
                  const char*, const char*, const char*, int32_t, int32_t, int32_t, const char*,
                  const char*, int32_t, bool) {
  return qvproto::kRecordCodingFailed;
}

int qv_DownloadFile(QVCore*, uint32_t*, const char*, const char*, const char*, int32_t, int32_t) {
  return qvproto::kRecordCodingFailed;
}

int qv_process_onupload_file(QVCore*, uint32_t, int32_t, int32_t, FileJobRecord*) { return 0; }
int qv_process_ondownload_file(QVCore*, uint32_t, int32_t, int32_t, FileJobRecord*) { return 0; }
int qvcore_compressAndUploadLogfile(QVCore*, bool, int32_t, int32_t, int64_t) { return 0; }

int qvcore_ping_server(QVCore*, int32_t policy, int32_t, const char*, const char* host,
                       int32_t port, int32_t, int32_t, int32_t, int32_t) {
  QV_TRACE("qvcore_ping_server,policy=%d,addr=%s,port=%d,not run", policy, host ? host : "", port);
  return 0;
}

int qvcore_process_ping_server(QVCore*, uint32_t, int32_t, int32_t, int32_t, int32_t,
                               FileJobRecord*, float) {
  return 0;
}
