// Group answers that carry data, the paging of whole-list queries, and the group notices the
// service sends as commands.

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KRTiPhoneSDK/QVCallBackBlock.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVIncomingBody.h"
#include "KRTiPhoneSDK/QVGroup.h"
#include "KRTiPhoneSDK/QVGroupNoticeMessage.h"
#include "KRTiPhoneSDK/QVGroupPages.h"
#include "KRTiPhoneSDK/QVPendingRequest.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"
#include "platform/foundation/text.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/qverrors.h"

namespace {

using GroupList = std::vector<std::shared_ptr<QVGroup>>;
using MemberList = std::vector<std::shared_ptr<QVGroupMember>>;

// Runs the record's one-object completion with the answer's error and `object`.
void finishGroupAnswer(QVDevice& device, const QVResultDictionary& result, const QVCallBackBlock& record,
                       std::any object) {
  // The block calls the completion without testing it, so callers must first check that the record
  // has a one-object completion. Completion, error and object are all captured by value, which
  // lets the record go before the block runs.
  device.performBlockOnMainThread([completion = record.oneObjectCompletion(),
                                   error = pendingAnswerError(result),
                                   object = std::move(object)] { completion(error, object); });
}

// These are the ids of a single page, in page order; askForNextPage passes them to the walk, which
// derives the border of the next request from them.
std::vector<std::string> groupIdsOf(const GroupList& groups) {
  std::vector<std::string> ids;
  for (const auto& group : groups) ids.push_back(group->groupId());
  return ids;
}
std::vector<std::string> memberIdsOf(const MemberList& members) {
  std::vector<std::string> ids;
  for (const auto& member : members) ids.push_back(member->memberId());
  return ids;
}

// One page of a whole-list query: appended to what the record collects. While the page brings
// new entries the next page is asked for under a new number, the record moves there and
// nothing more happens now (true). Otherwise the list ends, with `reason` replaced by the core's
// refusal of the next request, if any.
template <class Entry, class Ask>
bool askForNextPage(QVGroupListPages<Entry>& pages, const std::vector<std::shared_ptr<Entry>>& page,
                    const std::vector<std::string>& ids, const std::shared_ptr<QVCallBackBlock>& record,
                    int32_t& reason, Ask ask) {
  // The entries are added before any check, so they are kept whether or not another page follows.
  // `pages` points into the record itself, which is how the collection survives from one answer to
  // the next.
  pages.entries.insert(pages.entries.end(), page.begin(), page.end());
  // A failed answer or an empty page ends the list with `reason` as it came; what was collected so
  // far still reaches the completion.
  if (reason != kAnswerOk || page.empty()) return false;
  // No border means the walk sees nothing further to ask for, and the list ends without a new
  // request.
  const auto border = pages.walk->next(ids);
  if (!border) return false;
  uint32_t clientNo = 0;
  const int result = ask(*border, &clientNo);
  // A follow-up counts as sent only with result 0 and a nonzero client number, since the answer is
  // matched to its record by that number.
  if (result == 0 && clientNo > 0) {
    // The same record, with its completion and collected entries, now waits under the new number.
    // If the walk gives a border each time, pages of 20, 20 and 0 entries make two follow-up
    // requests and one final list of 40.
    QVShareData::sharedInstance()->setCallback(record, clientNo);
    return true;
  }
  // The completion then reports the core's result for the refused request, together with the
  // entries that did arrive.
  reason = result;
  return false;
}

// Asked for in each follow-up page of both the group and the member query. A page shorter than
// this does not end a list by itself; askForNextPage tests only for an empty one.
constexpr int32_t kGroupNextPageSize = 20;

// Group commands: their "auditType" values.
constexpr int64_t kAuditPropose = 1;
constexpr int64_t kAuditInvite = 2;
constexpr int64_t kAuditJoin = 3;
constexpr int64_t kAuditDismiss = 4;
constexpr int64_t kAuditQuit = 5;
constexpr int64_t kAuditRemoveMember = 6;
constexpr int64_t kAuditReplyJoin = 7;
constexpr int64_t kAuditReplyInvite = 8;
// The values 9 and 11 have no constant here, so groupNoticeOf gives no notice for them.
constexpr int64_t kAuditModifyGroup = 10;
constexpr int64_t kAuditChangeAdmin = 12;
constexpr int64_t kAuditChangeMemberRole = 13;
// This value and the next are not audit types: 1 is compared with the command's "target" and 2
// with its "confirm".
constexpr int64_t kCommandDiscussTarget = 1;
constexpr int64_t kCommandConfirmNeeded = 2;

// "ext": a text that holds a JSON object; an empty dictionary when it does not.
foundation::Value groupCommandExt(const foundation::Value& command) {
  const std::string ext = foundation::textOf(foundation::get(command, "ext"));
  auto parsed = ext.empty() ? std::nullopt : foundation::json::parse(ext);
  // Text that parses to something other than an object, such as an array, also gives the empty
  // dictionary, so callers can store the result without a check.
  return parsed && parsed->is_object() ? std::move(*parsed) : foundation::Value::object();
}

// A notice about one member: who, under which nickname (`text` reads a key of the command).
template <class Notice, class Text>
std::shared_ptr<Notice> memberNoticeOf(const Text& text) {
  // The concrete notice type is returned rather than the base, so that a caller can fill in
  // further fields before storing it as a general notice.
  auto notice = foundation::make<Notice>();
  notice->setMember(text("member"));
  notice->setNickName(text("nickName"));
  return notice;
}

// An administrator's answer to a member's request or invitation.
template <class Notice, class Text>
std::shared_ptr<Notice> replyNoticeOf(const Text& text, int64_t confirm) {
  auto notice = memberNoticeOf<Notice>(text);
  notice->setAdmin(text("admin"));
  // The value is stored just as the command carries it, unlike an invitation's, which
  // groupNoticeOf reduces to 1 or 0.
  notice->setConfirm(confirm);
  return notice;
}

// The switch picks the notice class and fills its own fields; the fields common to all notices are
// set once after it. An audit type without a case gives null, which the caller takes as nothing to
// report.
std::shared_ptr<QVGroupNoticeMessage> groupNoticeOf(const foundation::Value& command, const std::string& sender) {
  auto text = [&command](const char* key) { return foundation::textOf(foundation::get(command, key)); };
  const int64_t confirm = foundation::longLongValue(foundation::get(command, "confirm"));
  std::shared_ptr<QVGroupNoticeMessage> notice;
  switch (foundation::longLongValue(foundation::get(command, "auditType"))) {
    case kAuditPropose: {
      auto propose = foundation::make<QVProposerMsg>();
      propose->setProposer(text("member"));
      propose->setNickName(text("nickName"));
      propose->setDeclared(text("declared"));
      // A proposal is marked 1 whatever the command's own "confirm" says.
      propose->setConfirm(1);
      notice = propose;
      break;
    }
    case kAuditInvite: {
      auto invite = foundation::make<QVInviterMsg>();
      // For an invitation, the command's "member" goes into the notice's admin field.
      invite->setAdmin(text("member"));
      invite->setNickName(text("nickName"));
      invite->setDeclared(text("declared"));
      // A "confirm" of 2 becomes 1 and any other value becomes 0.
      invite->setConfirm(confirm == kCommandConfirmNeeded ? 1 : 0);
      notice = invite;
      break;
    }
    case kAuditJoin: {
      auto join = memberNoticeOf<QVJoinGroupMsg>(text);
      join->setDeclared(text("declared"));
      notice = join;
      break;
    }
    case kAuditDismiss:
      notice = foundation::make<QVDismissGroupMsg>();
      break;
    case kAuditQuit:
      notice = memberNoticeOf<QVQuitGroupMsg>(text);
      break;
    case kAuditRemoveMember:
      notice = memberNoticeOf<QVRemoveMemberMsg>(text);
      break;
    case kAuditReplyJoin:
      notice = replyNoticeOf<QVReplyJoinGroupMsg>(text, confirm);
      break;
    case kAuditReplyInvite:
      notice = replyNoticeOf<QVReplyInviteGroupMsg>(text, confirm);
      break;
    case kAuditModifyGroup: {
      auto modified = foundation::make<QVModifyGroupMsg>();
      modified->setMember(text("member"));
      // What was changed travels in "ext"; if that text cannot be read, the notice still goes out
      // with an empty dictionary.
      modified->setModifyDic(groupCommandExt(command));
      notice = modified;
      break;
    }
    case kAuditChangeAdmin:
      notice = memberNoticeOf<QVChangeAdminMsg>(text);
      break;
    case kAuditChangeMemberRole: {
      auto role = memberNoticeOf<QVChangeMemberRoleMsg>(text);
      role->setRoleDic(groupCommandExt(command));
      notice = role;
      break;
    }
    default:
      return nullptr;
  }
  // From here on `notice` is dereferenced without a check, so each case above has to assign it or
  // return.
  notice->setGroupId(text("groupId"));
  notice->setGroupName(text("groupName"));
  // A role change is told by the administrator who made it.
  notice->setSender(notice->messageType() == kQVGroupNoticeChangeMemberRole ? text("admin") : sender);
  notice->setIsDiscuss(foundation::longLongValue(foundation::get(command, "target")) == kCommandDiscussTarget);
  return notice;
}

}  // namespace

void QVDevice::onCreateGroupCallback(const QVResultDictionary& result) {
  const auto record = takePendingRequest(result);
  // Without a completion the method stops here, and the group kept in the record does not get its
  // id either.
  if (!record || !record->oneObjectCompletion()) return;
  // The group gets the answer's id, also when the request failed (the id is then empty).
  if (const auto* group = std::any_cast<std::shared_ptr<QVGroup>>(&record->argv1); group && *group) {
    (*group)->setGroupId(qvValueOr<std::string>(result[kQVResultCallbackData]));
  }
  // The completion receives the record's own `argv1`. It holds a shared pointer, so the id set
  // above shows in the group it hands over.
  finishGroupAnswer(*this, result, *record, record->argv1);
}

void QVDevice::onSearchGroupCallback(const QVResultDictionary& result) {
  const auto record = takePendingRequest(result);
  if (!record || !record->oneObjectCompletion()) return;
  finishGroupAnswer(*this, result, *record, qvValueOr<GroupList>(result[kQVResultCallbackData]));
}

void QVDevice::onQueryGroupDetailCallback(const QVResultDictionary& result) {
  const auto record = takePendingRequest(result);
  if (!record || !record->oneObjectCompletion()) return;
  auto group = qvValueOr<std::shared_ptr<QVGroup>>(result[kQVResultCallbackData]);
  // An answer without a group, for instance a failed one, still gives the completion an object,
  // empty but for the id. That id is taken from the request's record and overwrites whatever the
  // answer's group had.
  if (!group) group = foundation::make<QVGroup>();
  group->setGroupId(qvValueOr<std::string>(record->argv1));
  finishGroupAnswer(*this, result, *record, group);
}

void QVDevice::onQueryGroupMemberCardCallback(const QVResultDictionary& result) {
  const auto record = takePendingRequest(result);
  if (!record || !record->oneObjectCompletion()) return;
  auto card = qvValueOr<std::shared_ptr<QVGroupMember>>(result[kQVResultCallbackData]);
  // As with group details, a missing card is replaced by an empty one, and both ids come from the
  // record: `argv1` holds the group, `argv2` the member.
  if (!card) card = foundation::make<QVGroupMember>();
  card->setGroupId(qvValueOr<std::string>(record->argv1));
  card->setMemberId(qvValueOr<std::string>(record->argv2));
  finishGroupAnswer(*this, result, *record, card);
}

// Serves two kinds of query. If `argv1` holds a QVGroupPages, the whole list is wanted and the
// method keeps asking until askForNextPage returns false; otherwise the single page goes straight
// to the completion.
void QVDevice::onQueryOwnGroupCallback(const QVResultDictionary& result) {
  const auto record = takePendingRequest(result);
  if (!record) return;
  // Not const, because askForNextPage may replace it with the result of a refused follow-up
  // request.
  int32_t reason = qvValueOr<int32_t>(result[kQVResultReason]);
  const auto page = qvValueOr<GroupList>(result[kQVResultCallbackData]);
  GroupList groups = page;
  if (auto* pages = std::any_cast<QVGroupPages>(&record->argv1)) {
    const auto groupType = static_cast<int32_t>(qvValueOr<int64_t>(record->argv2));
    const bool asked = askForNextPage(*pages, page, groupIdsOf(page), record, reason,
                                      [groupType](const std::string& border, uint32_t* clientNo) {
                                        return KRTClient::queryOwnGroups(clientNo, border.c_str(), kGroupNextPageSize,
                                                                         groupType);
                                      });
    // Another page is on its way under a new number, so the completion has to wait for it.
    if (asked) return;
    groups = pages->entries;
  }
  if (const auto completion = record->oneObjectCompletion()) {
    // The error is built from `reason` rather than from the answer, so that a refused follow-up
    // request shows in it.
    performBlockOnMainThread(
        [completion, error = QVError::errorWithCode(reason), groups] { completion(error, groups); });
  }
}

// Works like the own-group query, with the places shifted: `argv1` is the group's id, which
// follow-up requests and the completion both need, so the collecting pages sit in `argv2`.
void QVDevice::onQueryGroupMemberCallback(const QVResultDictionary& result) {
  const auto record = takePendingRequest(result);
  if (!record) return;
  int32_t reason = qvValueOr<int32_t>(result[kQVResultReason]);
  const auto page = qvValueOr<MemberList>(result[kQVResultCallbackData]);
  MemberList members = page;
  const std::string groupId = qvValueOr<std::string>(record->argv1);
  if (auto* pages = std::any_cast<QVGroupMemberPages>(&record->argv2)) {
    const bool asked = askForNextPage(*pages, page, memberIdsOf(page), record, reason,
                                      [groupId](const std::string& border, uint32_t* clientNo) {
                                        return KRTClient::queryGroupMembers(clientNo, groupId.c_str(), border.c_str(),
                                                                            kGroupNextPageSize);
                                      });
    if (asked) return;
    // The whole collection replaces the last page, which askForNextPage has already added to it.
    members = pages->entries;
  }
  if (const auto completion = record->twoObjectCompletion()) {
    performBlockOnMainThread([completion, error = QVError::errorWithCode(reason), groupId = record->argv1, members] {
      completion(error, groupId, members);
    });
  }
}

// The outer command gives the sender and the creation date, while its "userdata" decodes to the
// inner command that groupNoticeOf reads. If either the decoding or the notice fails, the command
// is dropped without telling the delegate.
void QVDevice::onReceiverGroupCommandMessage(const foundation::Value& command) {
  const std::string sender = foundation::textOf(foundation::get(command, "sender"));
  const auto decoded = qvIncomingCommandObject(foundation::textOf(foundation::get(command, "userdata")));
  if (isOpenLog()) {
    printDebugLog(foundation::format("Decoded object=%@", decoded ? foundation::json::pretty(*decoded) : std::string("(null)")));
  }
  if (!decoded) return;
  const auto notice = groupNoticeOf(*decoded, sender);
  if (!notice) return;
  notice->setDateCreated(foundation::textOf(foundation::get(command, "msgDateCreated")));
  // The block holds the device weakly, so a notice still queued does not keep it alive and is
  // dropped once the device is gone.
  performBlockOnMainThread([weak = weakSelf<QVDevice>(), notice] {
    const auto device = weak.lock();
    if (!device) return;
    if (const auto target = device->delegate()) target->onReceiveGroupNoticeMessage(notice);
  });
}
