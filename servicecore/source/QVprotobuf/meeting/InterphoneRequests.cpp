#include "servicecore/source/QVprotobuf/meeting/InterphoneRequests.h"

#include "servicecore/source/QVprotobuf/login/TextArgument.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"

namespace qvproto {

int fillCreateInterphone(CreateInterphoneInner& record, const char* const* members, int32_t count) {
  if (!givenList(members, count)) {
    return kArgumentMissing;
  }
  record.mutable_members()->Reserve(count);
  for (int32_t i = 0; i < count; ++i) {
    record.add_members(members[i]);
  }
  return 0;
}

int fillControlInterphoneMic(ControlInterphoneMicInner& record, bool take, const char* interphoneId) {
  if (!given(interphoneId)) {
    return kArgumentMissing;
  }
  record.set_interphoneid(interphoneId);
  record.set_micaction(take ? 1 : 2);
  return 0;
}

int fillGetInterphoneMembers(GetInterphoneMembersInner& record, const char* interphoneId) {
  if (!given(interphoneId)) {
    return kArgumentMissing;
  }
  record.set_interphoneid(interphoneId);
  return 0;
}

}  // namespace qvproto
