#pragma once

#include "servicecore/source/QVprotobuf/login/TextArgument.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"

namespace qvproto {

// The requests that name only the asking account (field 1, empty before any login) and a group
// (field 2): dismissing, leaving and the detail query. 171130: no group id.
template <typename Record>
int fillAccountAndGroup(Record& record, const char* account, const char* groupId) {
  if (!given(groupId)) {
    return kArgumentMissing;
  }
  record.set_username(orEmpty(account));
  record.set_groupid(groupId);
  return 0;
}

}  // namespace qvproto
