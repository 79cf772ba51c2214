/*
 * Turns the arguments for creating, changing, dismissing and leaving a group into protobuf
 * records. Required text is checked before the first setter, so a refusal leaves the record
 * untouched. Creation drops empty optional texts, while a change drops only null ones; the two
 * sets of tests are not interchangeable.
 */
#include "servicecore/source/QVprotobuf/group/GroupAdminRequests.h"

#include "servicecore/source/QVprotobuf/group/AccountAndGroup.h"
#include "servicecore/source/QVprotobuf/login/TextArgument.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"

namespace qvproto {

int fillCreateGroup(CreateGroupInner& record, const char* account, const char* name, int32_t type,
                    const char* province, const char* city, int32_t scope, const char* declared,
                    int32_t permission, int32_t groupOption, const char* remark, bool discussion) {
  if (!given(name)) {
    return kArgumentMissing;
  }
  record.set_useracc(orEmpty(account));
  record.set_name(name);
  // Only -1 leaves the type out; a type of 0 is sent as 0.
  if (type != kNoGroupType) {
    record.set_type(static_cast<uint32_t>(type));
  }
  if (given(province)) {
    record.set_province(province);
  }
  if (given(city)) {
    record.set_city(city);
  }
  // Scope and permission are set here even when 0, unlike in fillModifyGroup.
  record.set_scope(static_cast<uint32_t>(scope));
  if (given(declared)) {
    record.set_declared(declared);
  }
  record.set_permission(static_cast<uint32_t>(permission));
  // The group option travels in the isdismiss field; 0 and negative values leave it absent.
  if (groupOption > 0) {
    record.set_isdismiss(static_cast<uint32_t>(groupOption));
  }
  if (given(remark)) {
    record.set_remark(remark);
  }
  if (discussion) {
    record.set_isdiscuss(1);
  }
  return 0;
}

int fillModifyGroup(ModifyGroupInner& record, const char* groupId, const char* name, int32_t type,
                    const char* province, const char* city, int32_t scope, const char* declared,
                    int32_t permission, const char* remark) {
  if (!given(groupId)) {
    return kArgumentMissing;
  }
  record.set_groupid(groupId);
  // Compared with null instead of using given(), which would also drop an empty text and make it
  // look like no change.
  if (name != nullptr) {
    record.set_name(name);
  }
  // The same test guards scope and permission below, so a change can carry none of these three as
  // 0.
  if (type > 0) {
    record.set_type(static_cast<uint32_t>(type));
  }
  if (province != nullptr) {
    record.set_province(province);
  }
  if (city != nullptr) {
    record.set_city(city);
  }
  if (scope > 0) {
    record.set_scope(static_cast<uint32_t>(scope));
  }
  if (declared != nullptr) {
    record.set_declared(declared);
  }
  if (permission > 0) {
    record.set_permission(static_cast<uint32_t>(permission));
  }
  if (remark != nullptr) {
    record.set_remark(remark);
  }
  return 0;
}

// The shared template fits because this record and the quit record both offer set_username and
// set_groupid.
int fillDismissGroup(DismissGroupInner& record, const char* account, const char* groupId) {
  return fillAccountAndGroup(record, account, groupId);
}

int fillQuitGroup(QuitGroupInner& record, const char* account, const char* groupId) {
  return fillAccountAndGroup(record, account, groupId);
}

}  // namespace qvproto
