#include "servicecore/source/servicecore_link.h"

#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_trace.h"

namespace {
constexpr char kTraceFile[] = "servicecore";
}  // namespace

void read_message(const uint8_t* frame, int32_t length, const char* host, int32_t port) {
  QV_TRACE("read_message,len=%d,address=%s,port=%d", length, host ? host : "", port);
  if (QVserviceManage* manager = qvcore_service_manage()) manager->ReadMessage(frame, length, host, port);
}
