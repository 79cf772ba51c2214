#pragma once

#include <cstdint>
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
// (32) and joins (33) groups, and asks for a group's detail (36), its own groups (37) and a
// group's members (42). Every group is open to join; only its owner dismisses it, and the owner
// cannot leave it. Requests are answered with the group records of the protocol.
//
// The handlers run on the service thread; the other methods may be called from any thread.
class LoopbackGroups {
 public:
  // Answer codes of the table's own refusals (the service's real codes are its own business).
  static constexpr uint32_t kNoSuchGroupCode = 570001;
  static constexpr uint32_t kNotAllowedCode = 570003;
  static constexpr char kCreateDate[] = "2016-03-01 10:00:00";

  // Installs the handlers of the group types on `service`; `sessions` tells the account of a
  // link. Neither is owned; both must outlive this object's use by the service.
  LoopbackGroups(LoopbackService& service, const LoopbackCommService& sessions);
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

  // The request's record and the account of its link: false when either is missing, the
  // refusal then already sent.
  bool take(LoopbackLink& link, const MsgLiteInner& request, google::protobuf::MessageLite& record,
            std::string& account) const;

  LoopbackService& service_;                 // Not owned.
  const LoopbackCommService& sessions_;      // Not owned.
  mutable std::mutex lock_;                  // guards what follows
  std::map<std::string, Group> groups_;      // group id -> group, in id order
  uint64_t nextGroup_ = 1;
};

}  // namespace loopback
