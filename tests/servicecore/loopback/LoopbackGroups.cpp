/*
 * Keeps groups in memory and answers the group requests of logged-in accounts on them. A handler
 * first calls take(), which decodes the record and finds the account, and then works on the groups
 * under the lock, mostly through withGroup(), which turns a missing group into an error code.
 * Replies go out after the lock is released. A group always contains its owner: creation puts the
 * owner in first, and neither quitting nor deleting members takes the owner out. Several request
 * types are merely accepted and change nothing.
 */
#include "tests/servicecore/loopback/LoopbackGroups.h"

#include <algorithm>
#include <cstdio>

#include "servicecore/source/QVprotobuf/group/ConfirmInviteJoinGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/ConfirmJoinGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/CreateGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/CreateGroupResp.pb.h"
#include "servicecore/source/QVprotobuf/group/DeleteGroupMember.pb.h"
#include "servicecore/source/QVprotobuf/group/DismissGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/ForbidMemberSpeak.pb.h"
#include "servicecore/source/QVprotobuf/group/GetGroupDetail.pb.h"
#include "servicecore/source/QVprotobuf/group/GetGroupDetailResp.pb.h"
#include "servicecore/source/QVprotobuf/group/GetGroupMembers.pb.h"
#include "servicecore/source/QVprotobuf/group/GetGroupMembersResp.pb.h"
#include "servicecore/source/QVprotobuf/group/GetOwnerGroups.pb.h"
#include "servicecore/source/QVprotobuf/group/GetOwnerGroupsResp.pb.h"
#include "servicecore/source/QVprotobuf/group/InviteJoinGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/JoinGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/ModifyGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/ModifyMemberCard.pb.h"
#include "servicecore/source/QVprotobuf/group/QueryGroupMemberCard.pb.h"
#include "servicecore/source/QVprotobuf/group/QueryGroupMemberCardResp.pb.h"
#include "servicecore/source/QVprotobuf/group/QuitGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/SearchGroups.pb.h"
#include "servicecore/source/QVprotobuf/group/SearchGroupsResp.pb.h"
#include "servicecore/source/QVprotobuf/group/SetGroupMemberRole.pb.h"
#include "servicecore/source/QVprotobuf/group/SetGroupMessagRule.pb.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"

namespace loopback {
namespace {

constexpr uint32_t kCreateGroupType = 30;
constexpr uint32_t kDismissGroupType = 31;
constexpr uint32_t kQuitGroupType = 32;
constexpr uint32_t kJoinGroupType = 33;
constexpr uint32_t kGroupDetailType = 36;
constexpr uint32_t kOwnGroupsType = 37;
constexpr uint32_t kGroupMembersType = 42;
constexpr uint32_t kConfirmJoinType = 34;
constexpr uint32_t kInviteType = 35;
constexpr uint32_t kForbidSpeakType = 38;
constexpr uint32_t kModifyGroupType = 39;
constexpr uint32_t kConfirmInviteType = 40;
constexpr uint32_t kSearchType = 41;
constexpr uint32_t kDeleteMemberType = 43;
constexpr uint32_t kMemberCardType = 44;
constexpr uint32_t kModifyCardType = 45;
constexpr uint32_t kMessageRuleType = 46;
constexpr uint32_t kMemberRoleType = 74;
// The `confirm` value with which onInvite adds nobody.
constexpr uint32_t kInviteAsksFirst = 2;
constexpr uint32_t kGroupOk = 200;
// Roles are not stored: the answers derive them by comparing a member with the group's owner.
constexpr uint32_t kOwnerRole = 1;
constexpr uint32_t kMemberRole = 3;

// An empty payload counts as undecodable and never reaches the decoder, whose result 0 means
// success.
bool decodeGroupRecord(const MsgLiteInner& request, google::protobuf::MessageLite& record) {
  const std::string& frame = request.payload();
  return !frame.empty() && ProtoFrameBuffer::decodeMessage(&record, frame.data(),
                                                           static_cast<int32_t>(frame.size())) == 0;
}

bool isMember(const std::vector<std::string>& members, const std::string& account) {
  return std::find(members.begin(), members.end(), account) != members.end();
}

}  // namespace

LoopbackGroups::LoopbackGroups(LoopbackService& service, const LoopbackCommService& sessions)
    : service_(service), sessions_(sessions) {
  // Turns a member function into a handler for one type. All of them go through the same guard, so
  // the destructor's single end() covers them all.
  const auto install = [this](uint32_t type, void (LoopbackGroups::*handler)(
                                                 LoopbackLink&, const MsgLiteInner&)) {
    service_.on(type, guard_([this, handler](LoopbackLink& link, const MsgLiteInner& request) {
      (this->*handler)(link, request);
    }));
  };
  install(kCreateGroupType, &LoopbackGroups::onCreate);
  install(kDismissGroupType, &LoopbackGroups::onDismiss);
  install(kQuitGroupType, &LoopbackGroups::onQuit);
  install(kJoinGroupType, &LoopbackGroups::onJoin);
  install(kGroupDetailType, &LoopbackGroups::onDetail);
  install(kOwnGroupsType, &LoopbackGroups::onOwnGroups);
  install(kGroupMembersType, &LoopbackGroups::onMembers);
  install(kInviteType, &LoopbackGroups::onInvite);
  install(kDeleteMemberType, &LoopbackGroups::onDeleteMember);
  install(kSearchType, &LoopbackGroups::onSearch);
  install(kMemberCardType, &LoopbackGroups::onMemberCard);
  // These types share one handler, which needs nothing of the record but its group id.
  install(kConfirmJoinType, &LoopbackGroups::onAccepted<ConfirmJoinGroupInner>);
  install(kForbidSpeakType, &LoopbackGroups::onAccepted<ForbidMemberSpeakInner>);
  install(kModifyGroupType, &LoopbackGroups::onAccepted<ModifyGroupInner>);
  install(kConfirmInviteType, &LoopbackGroups::onAccepted<ConfirmInviteJoinGroupInner>);
  install(kModifyCardType, &LoopbackGroups::onAccepted<ModifyMemberCardInner>);
  install(kMessageRuleType, &LoopbackGroups::onAccepted<SetGroupMessageRuleInner>);
  install(kMemberRoleType, &LoopbackGroups::onAccepted<SetGroupMemberRoleInner>);
}

// Ended before the groups and the lock are destroyed, since the handlers use both.
LoopbackGroups::~LoopbackGroups() { guard_.end(); }

// Returns a copy in joining order. As a group never loses its owner, an empty result means that
// there is no such group.
std::vector<std::string> LoopbackGroups::members(const std::string& groupId) const {
  std::lock_guard guard(lock_);
  const auto found = groups_.find(groupId);
  return found == groups_.end() ? std::vector<std::string>() : found->second.members;
}

// On false the error reply has already been sent, so the caller must return without replying
// again. A record that cannot be decoded is reported before a missing login. On true `account` is
// not empty.
bool LoopbackGroups::take(LoopbackLink& link, const MsgLiteInner& request,
                          google::protobuf::MessageLite& record, std::string& account) const {
  if (!decodeGroupRecord(request, record)) {
    link.reply(request, LoopbackCommService::kUndecodableCode);
    return false;
  }
  account = sessions_.accountOn(link.id());
  if (account.empty()) link.reply(request, LoopbackCommService::kNotLoggedInCode);
  return !account.empty();
}

void LoopbackGroups::onCreate(LoopbackLink& link, const MsgLiteInner& request) {
  CreateGroupInner record;
  std::string owner;
  if (!take(link, request, record, owner)) return;
  CreateGroupRespInner answer;
  {
    std::lock_guard guard(lock_);
    char id[32];
    // The zeros make text order equal to creation order, which paging in onOwnGroups follows: 9
    // and 10 give "g000009" and "g000010", whereas "g9" would sort after "g10". This holds up to
    // six digits.
    std::snprintf(id, sizeof id, "g%06llu", static_cast<unsigned long long>(nextGroup_++));
    Group& group = groups_[id];
    group.owner = owner;
    group.name = record.name();
    // Kept apart from the value so that onDetail can leave the type unset when the creator sent
    // none, instead of answering with the default.
    group.hasType = record.has_type();
    group.type = record.type();
    group.declared = record.declared();
    group.permission = record.permission();
    group.discussion = record.isdiscuss() == 1;
    // The owner is the first member, so it also leads the lists that onMembers gives.
    group.members = {owner};
    answer.set_groupid(id);
  }
  link.reply(request, kGroupOk, &answer);
}

void LoopbackGroups::onDismiss(LoopbackLink& link, const MsgLiteInner& request) {
  DismissGroupInner record;
  std::string account;
  if (!take(link, request, record, account)) return;
  link.reply(request, withGroup(record.groupid(), [&](Group& group) {
    // Only the owner may dismiss a group; other members are refused, and an unknown id gets the
    // code from withGroup().
    if (group.owner != account) return kNotAllowedCode;
    groups_.erase(record.groupid());  // `group` is gone: nothing may follow
    return kGroupOk;
  }));
}

void LoopbackGroups::onQuit(LoopbackLink& link, const MsgLiteInner& request) {
  QuitGroupInner record;
  std::string account;
  if (!take(link, request, record, account)) return;
  link.reply(request, withGroup(record.groupid(), [&](Group& group) {
    // The owner cannot quit, since the group would be left without one, and has to dismiss it
    // instead. An account that is not a member gets the same code.
    if (group.owner == account || !isMember(group.members, account)) return kNotAllowedCode;
    std::erase(group.members, account);
    return kGroupOk;
  }));
}

void LoopbackGroups::onJoin(LoopbackLink& link, const MsgLiteInner& request) {
  JoinGroupInner record;
  std::string account;
  if (!take(link, request, record, account)) return;
  link.reply(request, withGroup(record.groupid(), [&](Group& group) {
    // Joining takes effect at once, whatever the group's permission. Joining again is answered as
    // success and adds no second entry, which keeps the member count right.
    if (!isMember(group.members, account)) group.members.push_back(account);
    return kGroupOk;
  }));
}

void LoopbackGroups::onDetail(LoopbackLink& link, const MsgLiteInner& request) {
  GetGroupDetailInner record;
  std::string account;
  if (!take(link, request, record, account)) return;
  GetGroupDetailRespInner answer;
  // The answer is filled under the lock, so its fields belong to one state of the group. For an
  // unknown group the function does not run, and the reply below carries the code alone.
  const uint32_t code = withGroup(record.groupid(), [&](Group& group) {
    answer.set_owner(group.owner);
    answer.set_name(group.name);
    // Type, declaration and the discussion mark are set only when the group has them, so a client
    // can tell a missing field from an empty one.
    if (group.hasType) answer.set_type(group.type);
    if (!group.declared.empty()) answer.set_declared(group.declared);
    answer.set_createdate(kCreateDate);
    answer.set_numbers(static_cast<uint32_t>(group.members.size()));
    answer.set_permission(group.permission);
    if (group.discussion) answer.set_isdiscuss(1);
    return kGroupOk;
  });
  link.reply(request, code, code == kGroupOk ? &answer : nullptr);
}

void LoopbackGroups::onOwnGroups(LoopbackLink& link, const MsgLiteInner& request) {
  GetOwnerGroupsInner record;
  std::string account;
  if (!take(link, request, record, account)) return;
  GetOwnerGroupsRespInner answer;
  {
    // upper_bound starts behind the border id whether or not that group still exists, so paging
    // goes on after the border group was dismissed. An empty border starts at the first group.
    std::lock_guard guard(lock_);
    // Pages in group-id order, after the border group; page size 0 is the whole list.
    for (auto it = groups_.upper_bound(record.bordergroupid()); it != groups_.end(); ++it) {
      // Counts the groups already added, not those passed over. With page size 2 and membership in
      // g000001, g000003 and g000005, the first page holds the first two, and border g000003 then
      // gives the last.
      if (record.pagesize() != 0 && answer.groups_size() >= static_cast<int>(record.pagesize())) {
        break;
      }
      const Group& group = it->second;
      // Lists the groups the account belongs to, not just those it owns.
      if (!isMember(group.members, account)) continue;
      GroupSimpleInfo* info = answer.add_groups();
      info->set_groupid(it->first);
      info->set_name(group.name);
      info->set_owner(group.owner);
      info->set_permission(group.permission);
      info->set_numbers(static_cast<uint32_t>(group.members.size()));
      info->set_createdate(kCreateDate);
      if (group.discussion) info->set_isdiscuss(1);
    }
  }
  link.reply(request, kGroupOk, &answer);
}

void LoopbackGroups::onMembers(LoopbackLink& link, const MsgLiteInner& request) {
  GetGroupMembersInner record;
  std::string account;
  if (!take(link, request, record, account)) return;
  GetGroupMembersRespInner answer;
  const uint32_t code = withGroup(record.groupid(), [&](Group& group) {
    answer.set_groupid(record.groupid());
    // Pages in joining order, after the border member; page size 0 is the whole list.
    const std::vector<std::string>& members = group.members;
    auto from = members.begin();
    // Of members a, b, c, d, border b with page size 2 gives c and d. A border that is no longer a
    // member leaves `from` at the end and gives an empty page, still with code 200.
    if (!record.bordermember().empty()) {
      from = std::find(members.begin(), members.end(), record.bordermember());
      // Stepping past end() would be undefined, hence the check.
      if (from != members.end()) ++from;
    }
    for (auto it = from; it != members.end(); ++it) {
      if (record.pagesize() != 0 && answer.members_size() >= static_cast<int>(record.pagesize())) break;
      GroupMemberInner* entry = answer.add_members();
      entry->set_member(*it);
      entry->set_role(*it == group.owner ? kOwnerRole : kMemberRole);
    }
    return kGroupOk;
  });
  link.reply(request, code, code == kGroupOk ? &answer : nullptr);
}

void LoopbackGroups::onInvite(LoopbackLink& link, const MsgLiteInner& request) {
  InviteJoinGroupInner record;
  std::string account;
  if (!take(link, request, record, account)) return;
  link.reply(request, withGroup(record.groupid(), [&](Group& group) {
    // Any member may invite, not just the owner.
    if (!isMember(group.members, account)) return kNotAllowedCode;
    // An invitation that asks first is answered with success but leaves the members as they are;
    // otherwise the invited accounts join at once.
    if (record.confirm() != kInviteAsksFirst) {
      for (const std::string& member : record.members()) {
        // Checked anew for each name, so one that appears twice in the request is added once.
        if (!isMember(group.members, member)) group.members.push_back(member);
      }
    }
    return kGroupOk;
  }));
}

void LoopbackGroups::onDeleteMember(LoopbackLink& link, const MsgLiteInner& request) {
  DeleteGroupMemberInner record;
  std::string account;
  if (!take(link, request, record, account)) return;
  link.reply(request, withGroup(record.groupid(), [&](Group& group) {
    if (group.owner != account) return kNotAllowedCode;
    for (const std::string& member : record.members()) {
      // The owner's own name is passed over, which keeps the owner in the group. Names that are
      // not members have no effect, and the answer is still success.
      if (member != account) std::erase(group.members, member);
    }
    return kGroupOk;
  }));
}

void LoopbackGroups::onSearch(LoopbackLink& link, const MsgLiteInner& request) {
  SearchGroupsInner record;
  std::string account;
  if (!take(link, request, record, account)) return;
  SearchGroupsRespInner answer;
  {
    std::lock_guard guard(lock_);
    for (const auto& [id, group] : groups_) {
      // A case-sensitive search for part of the name; empty keywords match every group. Unlike
      // onOwnGroups it also finds groups the account does not belong to.
      if (group.name.find(record.keywords()) == std::string::npos) continue;
      GroupSearchInfo* info = answer.add_groups();
      info->set_groupid(id);
      info->set_name(group.name);
      info->set_owner(group.owner);
      info->set_permission(group.permission);
      if (!group.declared.empty()) info->set_declared(group.declared);
      info->set_numbers(static_cast<uint32_t>(group.members.size()));
    }
  }
  link.reply(request, kGroupOk, &answer);
}

void LoopbackGroups::onMemberCard(LoopbackLink& link, const MsgLiteInner& request) {
  QueryGroupMemberCardInner record;
  std::string account;
  if (!take(link, request, record, account)) return;
  QueryGroupMemberCardRespInner answer;
  const uint32_t code = withGroup(record.groupid(), [&](Group& group) {
    // A member who is not in the group gets the same code as a group that does not exist.
    if (!isMember(group.members, record.member())) return kNoSuchGroupCode;
    answer.set_member(record.member());
    answer.set_groupid(record.groupid());
    // No card is stored, so the account name serves as the display name, even after a card change
    // was accepted.
    answer.set_display(record.member());
    answer.set_role(record.member() == group.owner ? kOwnerRole : kMemberRole);
    return kGroupOk;
  });
  link.reply(request, code, code == kGroupOk ? &answer : nullptr);
}

// Checks that the record decodes, the link is logged in and the group exists, then answers success
// without changing anything. Neither ownership nor membership is checked, and a later query still
// shows the old values. `Record` must have a groupid().
template <class Record>
void LoopbackGroups::onAccepted(LoopbackLink& link, const MsgLiteInner& request) {
  Record record;
  std::string account;
  if (!take(link, request, record, account)) return;
  link.reply(request, withGroup(record.groupid(), [](Group&) { return kGroupOk; }));
}

// Runs `act` on the group with the lock held throughout and returns its code, or kNoSuchGroupCode
// without calling it. Nothing reads the group after `act` returns, which is what lets onDismiss
// erase it from inside. The reference must not be kept beyond the call, and replies belong after
// it.
uint32_t LoopbackGroups::withGroup(const std::string& groupId, const std::function<uint32_t(Group&)>& act) {
  std::lock_guard guard(lock_);
  const auto found = groups_.find(groupId);
  return found == groups_.end() ? kNoSuchGroupCode : act(found->second);
}

}  // namespace loopback
