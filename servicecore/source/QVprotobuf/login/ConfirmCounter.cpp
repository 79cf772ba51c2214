#include "servicecore/source/QVprotobuf/login/ConfirmCounter.h"

namespace qvproto {
namespace {

constexpr int kSuccess = 200;

}  // namespace

bool ConfirmCounter::addSyncResult(int errorCode, uint32_t messageCount) {
  if (errorCode != kSuccess || messageCount == 0) {
    return false;
  }
  return grow(messageCount);
}

}  // namespace qvproto
