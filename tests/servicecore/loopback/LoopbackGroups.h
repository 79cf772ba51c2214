#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "servicecore/source/QVprotobuf/login/MsgLite.pb.h"
#include "tests/servicecore/loopback/LoopbackCommService.h"
#include "tests/servicecore/loopback/LoopbackService.h"

namespace loopback {

// The communication service's group table, on a LoopbackService whose sessions a
// LoopbackCommService keeps: the account logged in on a link creates (30), dismisses (31), leaves
// (32) and joins (33) groups, invites accounts (35: they are in at once unless the invitation
// asks them first), removes members (43, the owner only), searches groups by a part of their
// name (41), and asks for a group's detail (36), its own groups (37), a group's members (42) and
// a member's card (44). Answering join requests and invitations (34, 40), speaking status (38),
// changes of the group (39), of a card (45), of the message rule (46) and of roles (74) are
// accepted for any group that exists. Every group is open to join; only its owner dismisses it,
// and the owner cannot leave it. Requests are answered with the group records of the protocol.
//
// The handlers run on the service thread; the other methods may be called from any thread.
class LoopbackGroups {
 public:
  // Answer codes of the table's own refusals (the service's real codes are its own business).
  static constexpr uint32_t kNoSuchGroupCode = 570001;
  static constexpr uint32_t kNotAllowedCode = 570003;
  static constexpr char kCreateDate[] = "2016-03-01 10:00:00";

  // Installs the handlers of the group types on `service` (inert once this object has gone);
  // `sessions` tells the account of a link. Neither is owned;
  // `sessions` must last while the handlers may run.
  LoopbackGroups(LoopbackService& service, const LoopbackCommService& sessions);
  ~LoopbackGroups();
  LoopbackGroups(const LoopbackGroups&) = delete;
  LoopbackGroups& operator=(const LoopbackGroups&) = delete;

  // The members of a group, owner first then in joining order; empty when there is no group.
  std::vector<std::string> members(const std::string& groupId) const;

 private:
  struct Group {
    std::string owner;
    std::string name;
    bool hasType = false;
    uint32_t type = 0;
    std::string declared;
    uint32_t permission = 0;
    bool discussion = false;
    std::vector<std::string> members;
  };

  void onCreate(LoopbackLink& link, const MsgLiteInner& request);
  void onDismiss(LoopbackLink& link, const MsgLiteInner& request);
  void onQuit(LoopbackLink& link, const MsgLiteInner& request);
  void onJoin(LoopbackLink& link, const MsgLiteInner& request);
  void onDetail(LoopbackLink& link, const MsgLiteInner& request);
  void onOwnGroups(LoopbackLink& link, const MsgLiteInner& request);
  void onMembers(LoopbackLink& link, const MsgLiteInner& request);
  void onInvite(LoopbackLink& link, const MsgLiteInner& request);
  void onDeleteMember(LoopbackLink& link, const MsgLiteInner& request);
  void onSearch(LoopbackLink& link, const MsgLiteInner& request);
  void onMemberCard(LoopbackLink& link, const MsgLiteInner& request);
  // The requests that change nothing here: 200 when the group exists.
  template <class Record>
  void onAccepted(LoopbackLink& link, const MsgLiteInner& request);
  // Runs `act` on the group under the lock and gives its answer code; kNoSuchGroupCode when
  // there is no such group.
  uint32_t withGroup(const std::string& groupId, const std::function<uint32_t(Group&)>& act);

  // The request's record and the account of its link: false when either is missing, the
  // refusal then already sent.
  bool take(LoopbackLink& link, const MsgLiteInner& request, google::protobuf::MessageLite& record,
            std::string& account) const;

  HandlerGuard guard_;
  LoopbackService& service_;                 // Not owned.
  const LoopbackCommService& sessions_;      // Not owned.
  mutable std::mutex lock_;                  // guards what follows
  std::map<std::string, Group> groups_;      // group id -> group, in id order
  uint64_t nextGroup_ = 1;
};

}  // namespace loopback
