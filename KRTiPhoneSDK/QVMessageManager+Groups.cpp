// Group requests of the message manager: checks, the core's request, and the pending record
// that the answer finishes (QVDevice+Groups.cpp).

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KRTiPhoneSDK/QVCallBackBlock.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVGroup.h"
#include "KRTiPhoneSDK/QVGroupPages.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/foundation/regex.h"
#include "platform/foundation/text.h"
#include "servicecore/source/KRTClient.h"

namespace {

using OneObjectCompletion = QVManagerBase::OneObjectCompletion;
using TwoObjectCompletion = QVManagerBase::TwoObjectCompletion;

// Turns each group operation into an asynchronous request to the core. A method checks its
// arguments, calls KRTClient with a client number that starts at 0, and passes the result and that
// number to groupKeepOne or groupKeepTwo, depending on how many objects its completion takes.
// Those file a QVCallBackBlock in QVShareData under the number, or report the refusal through
// groupFailOne or groupFailTwo. A request without a completion still goes out but leaves no
// record. The checks come before the core's call, so a refused argument never costs a request.
constexpr std::size_t kGroupNameMaxLength = 50;
constexpr std::size_t kGroupDeclaredMaxLength = 200;
constexpr int32_t kGroupPageSize = 20;
// The group type of the operations that do not name one.
constexpr int64_t kGroupDefaultType = 2;
// Codes of the requests: 1 and 2 for yes/no flags, the dismiss code's own order, the defaults
// of a new group.
constexpr int32_t kGroupFlagOn = 1;
// Off is 2 and not 0, so a bool cannot simply be cast to the core's flag.
constexpr int32_t kGroupFlagOff = 2;
// These two run opposite to the flags above: permission is 2 and refusal is 1, so kGroupFlagOn
// must not be used for them.
constexpr int32_t kGroupDismissAllowed = 2;
constexpr int32_t kGroupDismissNotAllowed = 1;
// Replaces a type, scope or mode of 0 in createGroup. modifyGroup does not use it and sends a 0 as
// it stands.
constexpr int64_t kGroupCreateDefault = 1;
constexpr int64_t kGroupConfirmNeeded = 2;
constexpr int32_t kGroupConfirmNotNeeded = 1;
constexpr uint64_t kGroupDefaultSearchType = 2;

// Character sets of names, announcements and places (whole-text matches).
const foundation::Regex& groupNameSet() {
  // Built on the first call and reused after that. The set holds ASCII, the Chinese range and the
  // one mark U+3001, so a full-width comma (U+FF0C) is refused in a name although an announcement
  // may contain it. The "+" needs at least one character, so empty text does not match.
  static const auto regex = foundation::Regex::create("[\\x{0}-\\x{7F}\\x{4E00}-\\x{9FA5}\\x{3001}]+");
  return *regex;
}
const foundation::Regex& groupDeclaredSet() {
  // The name set plus a fixed list of Chinese punctuation, such as U+3002 and U+FF0C. Marks that
  // are not listed still fail: a full-width exclamation mark (U+FF01) refuses the whole
  // announcement, while the ASCII one passes.
  static const auto regex = foundation::Regex::create(
      "[\\x{0}-\\x{7F}\\x{4E00}-\\x{9FA5}\\x{3001}\\x{3002}\\x{FF1B}\\x{FF0C}\\x{FF1A}\\x{201C}\\x{201D}"
      "\\x{FF08}\\x{FF09}\\x{FF1F}\\x{300A}\\x{300B}]+");
  return *regex;
}
const foundation::Regex& groupPlaceSet() {
  // Letters and Chinese characters only. Digits, spaces and hyphens fail, so "Beijing" passes and
  // "New York" is refused because of its space.
  static const auto regex = foundation::Regex::create("[a-zA-Z一-龥]+");
  return *regex;
}

// Starts from the error that the code gives and replaces its description, so that several checks
// can share one code and still tell the user which of them failed. Refusals by the core keep the
// description that errorWithCode gave them.
QVError groupCheckError(int64_t code, const char* text) {
  QVError error = QVError::errorWithCode(code);
  error.setErrorDescription(text);
  return error;
}

// The first failing text check shared by create and modify; nothing when all pass.
std::optional<QVError> groupTextsRefused(const QVGroup& group) {
  // The name is matched without an empty test. Both callers turn an empty name away first, with
  // kQVErrorEmptyValue; here it would come out as a wrong-character error.
  if (!groupNameSet().matchesWhole(group.name())) return groupCheckError(kQVErrorWrongType, "名称有非法字符");
  // An announcement is optional. It has to be tested for empty first, because the set needs at
  // least one character and would refuse a group that has none.
  if (!group.declared().empty() && !groupDeclaredSet().matchesWhole(group.declared())) {
    return groupCheckError(kQVErrorWrongType, "公告有非法字符");
  }
  // Province and city are optional too, each on its own, and share one error text, so the
  // completion cannot tell which of the two failed.
  if ((!group.province().empty() && !groupPlaceSet().matchesWhole(group.province())) ||
      (!group.city().empty() && !groupPlaceSet().matchesWhole(group.city()))) {
    return groupCheckError(kQVErrorWrongType, "省份或城市有非法字符");
  }
  return std::nullopt;
}

// Lengths count UTF-16 units. A text of exactly maxUnits comes back whole; with a limit of 50, a
// name of 51 units loses its last one. The character sets admit only characters of one unit, so
// cutting a text that has passed groupTextsRefused cannot split a surrogate pair.
std::string groupCut(const std::string& text, std::size_t maxUnits) {
  if (foundation::text::utf16Length(text) <= maxUnits) return text;
  return foundation::text::utf16Substr(text, 0, maxUnits);
}

// An absent text reaches the core as no text.
const char* groupTextOrNone(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// Failures reach the completion 0.5 s later on the calling thread.
void groupFailOne(QVManagerImplement& manager, const OneObjectCompletion& completion, QVError error,
                  std::any object) {
  // With nobody waiting, the failure is dropped here and no timer is started.
  if (!completion) return;
  // The closure owns copies of all it needs, because it runs after the caller's locals and
  // references are gone.
  manager.performBolockDelayOnCurThread(
      [completion, error = std::move(error), object = std::move(object)] { completion(error, object); });
}
// The same delay for completions that take two objects, usually a group id and a member. Either
// object may be an empty std::any when there is nothing to hand back.
void groupFailTwo(QVManagerImplement& manager, const TwoObjectCompletion& completion, QVError error,
                  std::any first, std::any second) {
  if (!completion) return;
  manager.performBolockDelayOnCurThread(
      [completion, error = std::move(error), first = std::move(first), second = std::move(second)] {
        completion(error, first, second);
      });
}

// The request went to the core: a pending record when it was taken and someone waits, else the
// core's refusal.
void groupKeepOne(QVManagerImplement& manager, int result, uint32_t clientNo, const OneObjectCompletion& completion,
                  std::any argv1, std::any argv2, std::any onRefusal) {
  // Without a completion no record is filed, so neither the answer nor a refusal is reported to
  // anyone.
  if (!completion) return;
  // Both tests count. The callers start clientNo at 0, so a positive number shows that the core
  // has assigned one, and the record needs it as its key.
  if (result == 0 && clientNo > 0) {
    auto record = std::make_shared<QVCallBackBlock>();
    // What is stored here is for the code that handles the answer. std::any gives a value back
    // only under its exact type, so changing a stored type, say std::string to const char*, means
    // changing the reader as well.
    record->argv1 = std::move(argv1);
    record->argv2 = std::move(argv2);
    record->setOneObjectCompletion(completion);
    // The record can only be filed after the core's call, since that call yields the number. The
    // registry takes over the reference.
    QVShareData::sharedInstance()->setCallback(std::move(record), clientNo);
    return;
  }
  // The object for a refusal is separate from argv1, because some queries keep the group id in the
  // record but hand the completion nothing when they fail.
  groupFailOne(manager, completion, QVError::errorWithCode(result), std::move(onRefusal));
}
// The two-object form of groupKeepOne. The record's pair and the refusal's pair are given
// separately: queryGroupMembers, for example, keeps a page collection in argv2 but refuses with an
// empty second object.
void groupKeepTwo(QVManagerImplement& manager, int result, uint32_t clientNo, const TwoObjectCompletion& completion,
                  std::any argv1, std::any argv2, std::any firstOnRefusal, std::any secondOnRefusal) {
  if (!completion) return;
  // Same rule as in groupKeepOne: a zero result alone is not enough without a number to file the
  // record under.
  if (result == 0 && clientNo > 0) {
    auto record = std::make_shared<QVCallBackBlock>();
    record->argv1 = std::move(argv1);
    record->argv2 = std::move(argv2);
    record->setTwoObjectCompletion(completion);
    QVShareData::sharedInstance()->setCallback(std::move(record), clientNo);
    return;
  }
  groupFailTwo(manager, completion, QVError::errorWithCode(result), std::move(firstOnRefusal),
               std::move(secondOnRefusal));
}

constexpr const char* kGroupNoId = "群组ID为空";
constexpr const char* kGroupNoIdOrMember = "群组ID或成员为空";

}  // namespace

// Works on the caller's own QVGroup. The cuts and defaults below are written into that shared
// object and stay there whether or not the core takes the request, so the caller sees the values
// that were really sent.
void QVMessageManagerImplement::createGroup(std::shared_ptr<QVGroup> group, OneObjectCompletion completion) {
  // The null test must come first, as the name is read through the pointer. For a null group the
  // completion's object is a std::any that holds a null shared_ptr, not an empty one.
  if (!group || group->name().empty()) {
    return groupFailOne(*this, completion, groupCheckError(kQVErrorEmptyValue, "群组名称为空"), group);
  }
  // Characters are checked before anything is cut. A name of 60 characters with a forbidden one at
  // place 55 is therefore refused, although the cut to 50 would have removed it. A refused group
  // is left unchanged.
  if (auto refused = groupTextsRefused(*group)) return groupFailOne(*this, completion, std::move(*refused), group);
  group->setDeclared(groupCut(group->declared(), kGroupDeclaredMaxLength));
  group->setName(groupCut(group->name(), kGroupNameMaxLength));
  // 0 is taken as not set, here and in the two lines below; any other value goes to the core
  // unchanged.
  if (group->type() == 0) group->setType(kGroupCreateDefault);
  if (group->scope() == 0) group->setScope(kGroupCreateDefault);
  if (group->mode() == 0) group->setMode(kGroupCreateDefault);
  uint32_t clientNo = 0;
  // The core gets plain C strings, and the shared pointer keeps the group alive during the call.
  // Dismissal goes out as 2 or 1, the discuss flag as a bool.
  const int result = KRTClient::createGroup(
      &clientNo, group->name().c_str(), static_cast<int32_t>(group->type()), group->province().c_str(),
      group->city().c_str(), static_cast<int32_t>(group->scope()), group->declared().c_str(),
      static_cast<int32_t>(group->mode()), group->isDismiss() ? kGroupDismissAllowed : kGroupDismissNotAllowed,
      group->remark().c_str(), group->isDiscuss());
  groupKeepOne(*this, result, clientNo, completion, group, {}, group);
}

// Needs the group id besides the name. Unlike createGroup it fills in no defaults, and it sends
// neither the dismiss nor the discuss setting, so changes to those two in the object do not reach
// the core.
void QVMessageManagerImplement::modifyGroup(std::shared_ptr<QVGroup> group, OneObjectCompletion completion) {
  if (!group || group->groupId().empty() || group->name().empty()) {
    return groupFailOne(*this, completion, groupCheckError(kQVErrorEmptyValue, "群组ID或名字为空"), group);
  }
  if (auto refused = groupTextsRefused(*group)) return groupFailOne(*this, completion, std::move(*refused), group);
  // The cuts come after the checks, as in createGroup, and change the caller's object.
  group->setName(groupCut(group->name(), kGroupNameMaxLength));
  group->setDeclared(groupCut(group->declared(), kGroupDeclaredMaxLength));
  uint32_t clientNo = 0;
  const int result = KRTClient::modifyGroup(
      &clientNo, group->groupId().c_str(), group->name().c_str(), static_cast<int32_t>(group->type()),
      group->province().c_str(), group->city().c_str(), static_cast<int32_t>(group->scope()),
      group->declared().c_str(), static_cast<int32_t>(group->mode()), group->remark().c_str());
  groupKeepOne(*this, result, clientNo, completion, group, {}, group);
}

// Goes to the core as dismissGroup; quitGroup is a separate request. The completion gets the group
// id back on either kind of failure, so a caller with several deletions under way can tell them
// apart.
void QVMessageManagerImplement::deleteGroup(const std::string& groupId, OneObjectCompletion completion) {
  if (groupId.empty()) return groupFailOne(*this, completion, groupCheckError(kQVErrorEmptyValue, kGroupNoId), groupId);
  uint32_t clientNo = 0;
  const int result = KRTClient::dismissGroup(&clientNo, groupId.c_str());
  groupKeepOne(*this, result, clientNo, completion, groupId, {}, groupId);
}

void QVMessageManagerImplement::searchPublicGroups(std::shared_ptr<QVGroupMatch> match,
                                                   OneObjectCompletion completion) {
  // The default is written into the caller's object before the keywords are checked, so a search
  // refused for empty keywords still leaves the type set to 2. The pointer is tested here because
  // the null check only follows on the next line.
  if (match && match->searchType() == 0) match->setSearchType(kGroupDefaultSearchType);
  if (!match || match->keywords().empty()) {
    return groupFailOne(*this, completion, groupCheckError(kQVErrorEmptyValue, "检索内容为空"), {});
  }
  uint32_t clientNo = 0;
  const int result = KRTClient::searchPublicGroups(&clientNo, static_cast<int32_t>(match->searchType()),
                                                   match->keywords().c_str());
  // The record carries the completion alone: no argument of the search is kept for the answer.
  groupKeepOne(*this, result, clientNo, completion, {}, {}, {});
}

void QVMessageManagerImplement::getGroupDetail(const std::string& groupId, OneObjectCompletion completion) {
  if (groupId.empty()) return groupFailOne(*this, completion, groupCheckError(kQVErrorEmptyValue, kGroupNoId), {});
  uint32_t clientNo = 0;
  const int result = KRTClient::getGroupDetail(&clientNo, groupId.c_str());
  // The id is kept for the answer, but a failure hands back an empty object, unlike joinGroup,
  // which returns the id.
  groupKeepOne(*this, result, clientNo, completion, groupId, {}, {});
}

// Only the group id is required; an empty reason is passed on as an empty string.
void QVMessageManagerImplement::joinGroup(const std::string& groupId, const std::string& reason,
                                          OneObjectCompletion completion) {
  if (groupId.empty()) return groupFailOne(*this, completion, groupCheckError(kQVErrorEmptyValue, kGroupNoId), groupId);
  uint32_t clientNo = 0;
  const int result = KRTClient::joinGroup(&clientNo, groupId.c_str(), reason.c_str());
  groupKeepOne(*this, result, clientNo, completion, groupId, {}, groupId);
}

// A missing member list and an empty one are both refused, but the completion can tell them apart:
// the first gives an empty std::any, the second one holding an empty vector.
void QVMessageManagerImplement::inviteJoinGroup(const std::string& groupId, const std::string& reason,
                                                const std::optional<std::vector<std::string>>& members,
                                                int64_t confirm, TwoObjectCompletion completion) {
  std::any given;
  if (members) given = *members;
  if (groupId.empty() || !members || members->empty()) {
    return groupFailTwo(*this, completion, groupCheckError(kQVErrorEmptyValue, kGroupNoIdOrMember), groupId, given);
  }
  // The core wants an array of C strings. The pointers borrow from the caller's members, so they
  // are good only while that vector is unchanged and must not be kept past this call.
  std::vector<const char*> texts;
  texts.reserve(members->size());
  for (const std::string& member : *members) texts.push_back(member.c_str());
  uint32_t clientNo = 0;
  // Only a confirm of exactly 2 asks for confirmation. Anything else, such as 0 or 7, is sent as
  // 1, so an unknown value never reaches the core.
  const int result = KRTClient::inviteJoinGroup(
      &clientNo, groupId.c_str(), reason.c_str(), texts.data(), static_cast<int32_t>(texts.size()),
      confirm == kGroupConfirmNeeded ? static_cast<int32_t>(kGroupConfirmNeeded) : kGroupConfirmNotNeeded);
  // The record gets its own copy of the member list, since the caller's may be gone when the
  // answer comes.
  groupKeepTwo(*this, result, clientNo, completion, groupId, *members, groupId, given);
}

// Group and member go back to the completion on every failure here, so the caller knows which
// removal did not happen.
void QVMessageManagerImplement::deleteGroupMember(const std::string& groupId, const std::string& member,
                                                  TwoObjectCompletion completion) {
  if (groupId.empty() || member.empty()) {
    return groupFailTwo(*this, completion, groupCheckError(kQVErrorEmptyValue, kGroupNoIdOrMember), groupId, member);
  }
  uint32_t clientNo = 0;
  const int result = KRTClient::deleteGroupMember(&clientNo, groupId.c_str(), member.c_str());
  groupKeepTwo(*this, result, clientNo, completion, groupId, member, groupId, member);
}

void QVMessageManagerImplement::quitGroup(const std::string& groupId, OneObjectCompletion completion) {
  if (groupId.empty()) return groupFailOne(*this, completion, groupCheckError(kQVErrorEmptyValue, kGroupNoId), groupId);
  uint32_t clientNo = 0;
  const int result = KRTClient::quitGroup(&clientNo, groupId.c_str());
  groupKeepOne(*this, result, clientNo, completion, groupId, {}, groupId);
}

void QVMessageManagerImplement::modifyMemberCard(std::shared_ptr<QVGroupMember> card, OneObjectCompletion completion) {
  if (!card || card->memberId().empty() || card->groupId().empty()) {
    // A null card leaves this empty, so the completion gets an empty std::any and not one that
    // holds a null pointer, as createGroup would give.
    std::any given;
    if (card) given = card;
    return groupFailOne(*this, completion, groupCheckError(kQVErrorEmptyValue, kGroupNoIdOrMember), given);
  }
  uint32_t clientNo = 0;
  // Here the member id comes first and the group id last, unlike the other member requests. All of
  // these are C strings, so a swapped pair would still compile.
  const int result = KRTClient::modifyMemberCard(&clientNo, card->memberId().c_str(), card->display().c_str(),
                                                 card->tel().c_str(), card->mail().c_str(), card->remark().c_str(),
                                                 card->groupId().c_str());
  groupKeepOne(*this, result, clientNo, completion, card, {}, card);
}

// The caller names the member first and belong second, while the core's call and the record take
// them the other way round. Both are strings, so the compiler would not notice a mix-up.
void QVMessageManagerImplement::queryMemberCard(const std::string& member, const std::string& belong,
                                                OneObjectCompletion completion) {
  if (belong.empty() || member.empty()) {
    return groupFailOne(*this, completion, groupCheckError(kQVErrorEmptyValue, kGroupNoIdOrMember), {});
  }
  uint32_t clientNo = 0;
  const int result = KRTClient::queryGroupMemberCard(&clientNo, belong.c_str(), member.c_str());
  groupKeepOne(*this, result, clientNo, completion, belong, member, {});
}

// Asks for the first page only: no border and 20 members. The record gets an empty
// QVGroupMemberPages in argv2, which queryGroupMembersBorder leaves empty, so the two kinds of
// query can be told apart by their records.
void QVMessageManagerImplement::queryGroupMembers(const std::string& groupId, TwoObjectCompletion completion) {
  if (groupId.empty()) {
    return groupFailTwo(*this, completion, groupCheckError(kQVErrorEmptyValue, kGroupNoId), groupId, {});
  }
  uint32_t clientNo = 0;
  const int result = KRTClient::queryGroupMembers(&clientNo, groupId.c_str(), nullptr, kGroupPageSize);
  groupKeepTwo(*this, result, clientNo, completion, groupId, QVGroupMemberPages{}, groupId, {});
}

// One page chosen by the caller. The border and page size go to the core without a check; only the
// group id is tested.
void QVMessageManagerImplement::queryGroupMembersBorder(const std::string& groupId,
                                                        const std::optional<std::string>& border, int64_t pageSize,
                                                        TwoObjectCompletion completion) {
  if (groupId.empty()) {
    return groupFailTwo(*this, completion, groupCheckError(kQVErrorEmptyValue, kGroupNoId), groupId, {});
  }
  uint32_t clientNo = 0;
  // An absent border becomes a null pointer, as in queryGroupMembers, while a present but empty
  // one is sent as an empty string.
  const int result = KRTClient::queryGroupMembers(&clientNo, groupId.c_str(), groupTextOrNone(border),
                                                  static_cast<int32_t>(pageSize));
  groupKeepTwo(*this, result, clientNo, completion, groupId, {}, groupId, {});
}

void QVMessageManagerImplement::queryOwnGroups(OneObjectCompletion completion) {
  queryOwnGroupsWith(kGroupDefaultType, std::move(completion));
}

// Has no argument to refuse, so a failure here can only come from the core. The record holds an
// empty QVGroupPages and the type, which is stored as int64_t and has to be read back as that.
void QVMessageManagerImplement::queryOwnGroupsWith(int64_t groupType, OneObjectCompletion completion) {
  uint32_t clientNo = 0;
  const int result = KRTClient::queryOwnGroups(&clientNo, nullptr, kGroupPageSize, static_cast<int32_t>(groupType));
  groupKeepOne(*this, result, clientNo, completion, QVGroupPages{}, groupType, {});
}

void QVMessageManagerImplement::queryOwnGroupsWithBoarder(const std::optional<std::string>& border, int64_t pageSize,
                                                          OneObjectCompletion completion) {
  queryOwnGroupsWithBoarderGroupType(border, pageSize, kGroupDefaultType, std::move(completion));
}

// The single-page form: its record keeps no page collection and no type, in contrast to
// queryOwnGroupsWith.
void QVMessageManagerImplement::queryOwnGroupsWithBoarderGroupType(const std::optional<std::string>& border,
                                                                   int64_t pageSize, int64_t groupType,
                                                                   OneObjectCompletion completion) {
  uint32_t clientNo = 0;
  const int result = KRTClient::queryOwnGroups(&clientNo, groupTextOrNone(border), static_cast<int32_t>(pageSize),
                                               static_cast<int32_t>(groupType));
  groupKeepOne(*this, result, clientNo, completion, {}, {}, {});
}

// The completion gets only the group and the member. The speak status is not kept, so a caller
// that needs it must remember it.
void QVMessageManagerImplement::forbidMemberSpeakStatus(const std::string& groupId, const std::string& member,
                                                        int64_t speakStatus, TwoObjectCompletion completion) {
  if (groupId.empty() || member.empty()) {
    return groupFailTwo(*this, completion, groupCheckError(kQVErrorEmptyValue, kGroupNoIdOrMember), groupId, member);
  }
  uint32_t clientNo = 0;
  const int result =
      KRTClient::forbidMemberSpeak(&clientNo, groupId.c_str(), member.c_str(), static_cast<int32_t>(speakStatus));
  groupKeepTwo(*this, result, clientNo, completion, groupId, member, groupId, member);
}

void QVMessageManagerImplement::ackJoinGroupRequest(const std::string& groupId, const std::string& member,
                                                    int64_t ackType, TwoObjectCompletion completion) {
  if (groupId.empty() || member.empty()) {
    return groupFailTwo(*this, completion, groupCheckError(kQVErrorEmptyValue, kGroupNoIdOrMember), groupId, member);
  }
  uint32_t clientNo = 0;
  const int result =
      KRTClient::confirmJoinGroup(&clientNo, groupId.c_str(), member.c_str(), static_cast<int32_t>(ackType));
  groupKeepTwo(*this, result, clientNo, completion, groupId, member, groupId, member);
}

// The completion takes a single object, the group id. Even when the inviter is the missing value,
// only the group id is handed back.
void QVMessageManagerImplement::ackInviteJoinGroupRequest(const std::string& groupId, const std::string& invitor,
                                                          int64_t ackType, OneObjectCompletion completion) {
  if (groupId.empty() || invitor.empty()) {
    return groupFailOne(*this, completion, groupCheckError(kQVErrorEmptyValue, "群组ID或邀请者为空"), groupId);
  }
  uint32_t clientNo = 0;
  const int result =
      KRTClient::confirmInviteJoinGroup(&clientNo, groupId.c_str(), invitor.c_str(), static_cast<int32_t>(ackType));
  groupKeepOne(*this, result, clientNo, completion, groupId, {}, groupId);
}

void QVMessageManagerImplement::setGroupMessageOption(std::shared_ptr<QVGroupOption> option,
                                                      OneObjectCompletion completion) {
  if (!option || option->groupId().empty()) {
    return groupFailOne(*this, completion, groupCheckError(kQVErrorEmptyValue, kGroupNoId), {});
  }
  uint32_t clientNo = 0;
  // Both switches are translated to the core's 1 and 2: notice on with push off goes out as 1 and
  // 2.
  const int result = KRTClient::setGroupMessageRule(&clientNo, option->groupId().c_str(),
                                                    option->isNotice() ? kGroupFlagOn : kGroupFlagOff,
                                                    option->isPushAPNS() ? kGroupFlagOn : kGroupFlagOff);
  // Keeps the id as a string, not the option object, so later changes to the option do not affect
  // what the answer finds.
  groupKeepOne(*this, result, clientNo, completion, option->groupId(), {}, {});
}

void QVMessageManagerImplement::setGroupMemberRole(const std::string& groupId, const std::string& member, int64_t role,
                                                   TwoObjectCompletion completion) {
  // The two ids are checked apart, so each has its own text. The missing one is handed back as an
  // empty std::any, not as an empty string. When both are missing, the group is the one reported.
  if (groupId.empty()) {
    return groupFailTwo(*this, completion, groupCheckError(kQVErrorEmptyValue, "群组id为空"), {}, member);
  }
  if (member.empty()) {
    return groupFailTwo(*this, completion, groupCheckError(kQVErrorEmptyValue, "成员id为空"), groupId, {});
  }
  uint32_t clientNo = 0;
  const int result =
      KRTClient::setGroupMemberRole(&clientNo, groupId.c_str(), member.c_str(), static_cast<int32_t>(role));
  groupKeepTwo(*this, result, clientNo, completion, groupId, member, groupId, member);
}
