// Group answers without data: each finishes its pending request through a generic answer.

#include "KRTiPhoneSDK/QVCallbackBridge.h"
#include "KRTiPhoneSDK/QVCallbackSlots.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "platform/foundation/format.h"

namespace {

// The slot's debug line ("<name> clientNo=%d,reason=%d") comes from its work item, except
// where the slot writes it on the core's thread already.
enum class DebugLine { OnParseQueue, OnCoreThread };

template <const char* name, qvbridge::Handler handler, DebugLine debugLine = DebugLine::OnParseQueue>
void groupAnswer(uint32_t clientNo, int32_t reason) {
  auto printLine = [clientNo, reason](const QVDevice& device) {
    if (device.isOpenLog()) device.printDebugLog(foundation::format("%s clientNo=%d,reason=%d", name, clientNo, reason));
  };
  if (debugLine == DebugLine::OnCoreThread) {
    if (const auto device = QVDevice::current()) printLine(*device);
  }
  qvbridge::onParseQueue([clientNo, reason, printLine](QVDevice& device) {
    if (debugLine == DebugLine::OnParseQueue) printLine(device);
    qvbridge::onMainThread(device, handler, QVResultDictionary(clientNo, reason));
  });
}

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
  groupAnswer<kSetGroupMemberRole, kTwoObjects, DebugLine::OnCoreThread>(clientNo, reason);
}

}  // namespace qvslot
