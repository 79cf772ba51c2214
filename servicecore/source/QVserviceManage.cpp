#include "servicecore/source/QVserviceManage.h"

#include <cstring>

namespace {

void copyText(char* destination, std::size_t size, const char* text) {
  std::strncpy(destination, text ? text : "", size - 1);
  destination[size - 1] = '\0';
}

}  // namespace

QVserviceManage::QVserviceManage(QVCore& core) : core_(core) {}

QVserviceManage::~QVserviceManage() = default;

int QVserviceManage::StopProcessing() {
  stopRequested_ = true;
  return 0;
}

int QVserviceManage::SetServerAddress(const char* versionText, const char* host, int32_t port) {
  copyText(versionText_, sizeof versionText_, versionText);
  copyText(connectorHost_, sizeof connectorHost_, host);
  connectorPort_ = port;
  return 0;
}

int QVserviceManage::SetConnectorAddress(const char* host, int32_t port) {
  copyText(connectorHost_, sizeof connectorHost_, host);
  connectorPort_ = port;
  return 0;
}

int QVserviceManage::SetRedirectAddress(const char* host, int32_t port) {
  copyText(redirectHost_, sizeof redirectHost_, host);
  redirectPort_ = port;
  return 0;
}
