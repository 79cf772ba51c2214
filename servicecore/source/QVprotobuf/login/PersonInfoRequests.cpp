#include "servicecore/source/QVprotobuf/login/PersonInfoRequests.h"

#include "servicecore/source/QVprotobuf/login/TextArgument.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"

namespace qvproto {

int fillPersonInfo(PersonInfoInner& record, const char* nickname, int32_t sex, const char* birth, const char* sign) {
  if (nickname == nullptr && sex < 0 && birth == nullptr && sign == nullptr) {
    return kArgumentMissing;
  }
  if (nickname != nullptr) {
    record.set_nickname(nickname);
  }
  if (sex >= 0) {
    record.set_sex(static_cast<uint32_t>(sex));
  }
  if (birth != nullptr) {
    record.set_birth(birth);
  }
  if (sign != nullptr) {
    record.set_sign(sign);
  }
  return 0;
}

int fillQueryPersonInfo(QueryPersonInfoInner& record, const char* account) {
  if (!given(account)) {
    return kArgumentMissing;
  }
  record.set_useracc(account);
  return 0;
}

int fillGetUserState(GetUserStateInner& record, const char* const* accounts, int32_t count) {
  if (!givenList(accounts, count)) {
    return kArgumentMissing;
  }
  record.mutable_useracc()->Reserve(count);
  for (int32_t i = 0; i < count; ++i) {
    record.add_useracc(accounts[i]);
  }
  return 0;
}

}  // namespace qvproto
