/*
 * Computes the fallback name on each call, so it follows the current sex.
 */
#include "app/chat/store/QVSession.h"

#include "app/shell/models/UserModel.h"

std::string QVSession::userName() const {
  return userName_.empty() ? UserModel::getDefalutNickName(sex_) : userName_;
}
