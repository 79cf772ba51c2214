// Group answers: those without data finish their pending request through a generic answer.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVCallbackBridge.h"
#include "KRTiPhoneSDK/QVCallbackSlots.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVGroup.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"

namespace {

// The slot's debug line ("<name> clientNo=%d,reason=%d") comes from its work item, except
// where the slot writes it on the core's thread already.
enum class DebugLine { OnParseQueue, OnCoreThread };

// One body for the group answers that carry only a client number and a reason. Name, handler and
// place of the debug line are template arguments, so every slot gets its own instance and the
// queued lambda needs to capture only the numbers and the line printer.
template <const char* name, qvbridge::Handler handler, DebugLine debugLine = DebugLine::OnParseQueue>
void groupAnswer(uint32_t clientNo, int32_t reason) {
  // Captures by value, because the copy inside the work item is used after this function has
  // returned. The log switch is asked first, so no text is formatted while the log is off.
  auto printLine = [clientNo, reason](const QVDevice& device) {
    if (device.isOpenLog()) device.printDebugLog(foundation::format("%s clientNo=%d,reason=%d", name, clientNo, reason));
  };
  // debugLine is fixed for each instance, so just one of the two checks holds and the line is
  // written at most once per answer.
  if (debugLine == DebugLine::OnCoreThread) {
    if (const auto device = QVDevice::current()) printLine(*device);
  }
  qvbridge::onParseQueue([clientNo, reason, printLine](QVDevice& device) {
    if (debugLine == DebugLine::OnParseQueue) printLine(device);
    qvbridge::onMainThread(device, handler, QVResultDictionary(clientNo, reason));
  });
}

// These are arrays at namespace scope because a string literal cannot be a template argument.
// Their text goes into the debug line, so it should stay equal to the slot's name.
constexpr char kDismissGroup[] = "onDismissGroup";
constexpr char kQuitGroup[] = "onQuitGroup";
constexpr char kJoinGroup[] = "onJoinGroup";
constexpr char kReplyRequestJoinGroup[] = "onReplyRequestJoinGroup";
constexpr char kInviteJoinGroup[] = "onInviteJoinGroup";
constexpr char kReplyInviteJoinGroup[] = "onReplyInviteJoinGroup";
constexpr char kModifyGroup[] = "onModifyGroup";
constexpr char kDeleteGroupMember[] = "onDeleteGroupMember";
constexpr char kModifyGroupMemberCard[] = "onModifyGroupMemberCard";
constexpr char kForbidMemberSpeakGroup[] = "onForbidMemberSpeakGroup";
constexpr char kSetGroupMessageRule[] = "onSetGroupMessageRule";
constexpr char kSetGroupMemberRole[] = "onSetGroupMemberRole";

// Both handlers receive the same dictionary of client number and reason; what differs is the
// facade method that finishes the request. A slot switched to the other constant would therefore
// end in another method without any compile error.
constexpr qvbridge::Handler kOneObject = &QVDevice::onCallbackReason_Argv1;
constexpr qvbridge::Handler kTwoObjects = &QVDevice::onCallbackReason_Argv1_Argv2;

}  // namespace

namespace qvslot {

void onDismissGroup(uint32_t clientNo, int32_t reason) { groupAnswer<kDismissGroup, kOneObject>(clientNo, reason); }
void onQuitGroup(uint32_t clientNo, int32_t reason) { groupAnswer<kQuitGroup, kOneObject>(clientNo, reason); }
void onJoinGroup(uint32_t clientNo, int32_t reason) { groupAnswer<kJoinGroup, kOneObject>(clientNo, reason); }
void onReplyRequestJoinGroup(uint32_t clientNo, int32_t reason) {
  groupAnswer<kReplyRequestJoinGroup, kTwoObjects>(clientNo, reason);
}
void onInviteJoinGroup(uint32_t clientNo, int32_t reason) {
  groupAnswer<kInviteJoinGroup, kTwoObjects>(clientNo, reason);
}
void onReplyInviteJoinGroup(uint32_t clientNo, int32_t reason) {
  groupAnswer<kReplyInviteJoinGroup, kOneObject>(clientNo, reason);
}
void onModifyGroup(uint32_t clientNo, int32_t reason) { groupAnswer<kModifyGroup, kOneObject>(clientNo, reason); }
void onDeleteGroupMember(uint32_t clientNo, int32_t reason) {
  groupAnswer<kDeleteGroupMember, kTwoObjects>(clientNo, reason);
}
void onModifyGroupMemberCard(uint32_t clientNo, int32_t reason) {
  groupAnswer<kModifyGroupMemberCard, kOneObject>(clientNo, reason);
}
void onForbidMemberSpeakGroup(uint32_t clientNo, int32_t reason) {
  groupAnswer<kForbidMemberSpeakGroup, kTwoObjects>(clientNo, reason);
}
void onSetGroupMessageRule(uint32_t clientNo, int32_t reason) {
  groupAnswer<kSetGroupMessageRule, kOneObject>(clientNo, reason);
}
void onSetGroupMemberRole(uint32_t clientNo, int32_t reason) {
  // The one slot here that writes its line at once on the core's thread, so the line can come
  // before those of group answers that were delivered earlier but still wait in the queue.
  groupAnswer<kSetGroupMemberRole, kTwoObjects, DebugLine::OnCoreThread>(clientNo, reason);
}

}  // namespace qvslot

// Group answers with data (slots 26, 33, 34, 36, 37, 39): the text is decoded into group models
// on the parse queue; what does not parse gives an empty list or an empty model.
namespace {

// For the slots with data; it runs on the core's thread, before their work item is queued.
void printGroupSlotLine(const std::string& line) {
  if (const auto device = QVDevice::current()) device->printDebugLog(line);
}

// The decoded object of a data slot: a list read from `listKey` of the answer, or one model of
// the answer's top level.
template <class Model>
using GroupListReader = std::shared_ptr<Model> (*)(const foundation::Value&);

// Turns one array of the answer into models, in the order of the array, with `read` called once
// per entry. The caller names Model explicitly, and that fixes the vector type the result handler
// will find in the dictionary.
template <class Model>
std::vector<std::shared_ptr<Model>> groupListOf(const std::optional<foundation::Value>& parsed, const char* listKey,
                                                GroupListReader<Model> read) {
  std::vector<std::shared_ptr<Model>> list;
  // No parse result, a missing key and a value that is not an array all give the same empty list;
  // the reason code is then the only sign of a failed request.
  if (!parsed) return list;
  const foundation::Value& entries = foundation::get(*parsed, listKey);
  if (!entries.is_array()) return list;
  for (const auto& entry : entries) list.push_back(read(entry));
  return list;
}

// Logs the parsed object under `name` and hands the decoded result to `handler`.
template <class Decode>
void groupDataAnswer(const char* name, qvbridge::Handler handler, uint32_t clientNo, int32_t reason, const char* json,
                     Decode decode) {
  printGroupSlotLine(foundation::format("%s clientNo=%d,reason=%d,jsonString=%s", name, clientNo, reason,
                                        qvbridge::coreText(json)));
  // `name` is captured as a pointer and read later on the parse queue, so callers must pass a
  // string literal or other text of static lifetime. The JSON is copied for the same reason.
  qvbridge::onParseQueue([name, handler, clientNo, reason, text = qvbridge::coreText(json), decode](QVDevice& device) {
    const auto parsed = foundation::json::parse(text);
    // The tree is rendered as text only when the log is open, which spares that work for long
    // member lists.
    if (parsed && device.isOpenLog()) {
      device.printDebugLog(foundation::format("%s jsonObject=%@", name, foundation::json::pretty(*parsed)));
    }
    QVResultDictionary result(clientNo, reason);
    // Called even when the parse failed, so each decoder has to cope with an empty optional. The
    // type it returns is the type stored for the handler, so changing a decoder means checking its
    // handler too.
    result.set(kQVResultCallbackData, decode(parsed));
    qvbridge::onMainThread(device, handler, std::move(result));
  });
}

using ParsedGroupAnswer = std::optional<foundation::Value>;

}  // namespace

namespace qvslot {

void onCreateGroup(uint32_t clientNo, int32_t reason, const char* groupId) {
  // The answer is a bare group id, not JSON, so it goes into the dictionary without a parse. Null
  // becomes an empty id, and the handler is still called.
  const std::string id = qvbridge::coreText(groupId);
  printGroupSlotLine(foundation::format("onCreateGroup clientNo=%d,reason=%d,groupid=%s", clientNo, reason, id));
  qvbridge::onParseQueue([clientNo, reason, id](QVDevice& device) {
    QVResultDictionary result(clientNo, reason);
    result.set(kQVResultCallbackData, id);
    qvbridge::onMainThread(device, &QVDevice::onCreateGroupCallback, std::move(result));
  });
}

void onQueryOwnGroup(uint32_t clientNo, int32_t reason, const char* json) {
  // Own groups and found groups both stand under "groups" but are read by different functions, so
  // a change to one reader leaves the other slot as it is.
  groupDataAnswer("onQueryOwnGroup", &QVDevice::onQueryOwnGroupCallback, clientNo, reason, json,
                  [](const ParsedGroupAnswer& parsed) { return groupListOf<QVGroup>(parsed, "groups", qvGroupOfOwnGroups); });
}

void onSearchPublicGroup(uint32_t clientNo, int32_t reason, const char* json) {
  groupDataAnswer("onSearchPublicGroup", &QVDevice::onSearchGroupCallback, clientNo, reason, json,
                  [](const ParsedGroupAnswer& parsed) { return groupListOf<QVGroup>(parsed, "groups", qvGroupOfSearch); });
}

void onQueryGroupMember(uint32_t clientNo, int32_t reason, const char* json) {
  groupDataAnswer("onQueryGroupMember", &QVDevice::onQueryGroupMemberCallback, clientNo, reason, json,
                  [](const ParsedGroupAnswer& parsed) {
                    // Members are read from "members" with the reader for list entries; the card
                    // answer further down uses qvMemberOfCard for its single member.
                    return groupListOf<QVGroupMember>(parsed, "members", qvMemberOfList);
                  });
}

void onQueryGroupDetail(uint32_t clientNo, int32_t reason, const char* json) {
  // Its own line: a blank, not a comma, before the text.
  const std::string text = qvbridge::coreText(json);
  printGroupSlotLine(foundation::format("onQueryGroupDetail clientNo=%d,reason=%d jsonString=%s", clientNo, reason, text));
  qvbridge::onParseQueue([clientNo, reason, text](QVDevice& device) {
    // From here on the steps are those of groupDataAnswer, written out because that helper would
    // also write its own form of the first line.
    const auto parsed = foundation::json::parse(text);
    if (parsed && device.isOpenLog()) {
      device.printDebugLog(foundation::format("onQueryGroupDetail jsonObject=%@", foundation::json::pretty(*parsed)));
    }
    QVResultDictionary result(clientNo, reason);
    // Only a JSON object is decoded. Text such as "[]" parses but is no object, so it gives a new
    // QVGroup just as unparsable text does, and the handler always has a model to read.
    result.set(kQVResultCallbackData,
               parsed && parsed->is_object() ? qvGroupOfDetail(*parsed) : foundation::make<QVGroup>());
    qvbridge::onMainThread(device, &QVDevice::onQueryGroupDetailCallback, std::move(result));
  });
}

void onQueryGroupMemberCard(uint32_t clientNo, int32_t reason, const char* json) {
  groupDataAnswer("onQueryGroupMemberCard", &QVDevice::onQueryGroupMemberCardCallback, clientNo, reason, json,
                  [](const ParsedGroupAnswer& parsed) {
                    // The member's fields are at the top level of this answer, so the whole object
                    // is decoded, with no list key; anything but an object gives a new, unfilled
                    // member.
                    return parsed && parsed->is_object() ? qvMemberOfCard(*parsed)
                                                         : foundation::make<QVGroupMember>();
                  });
}

}  // namespace qvslot
