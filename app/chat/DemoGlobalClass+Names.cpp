/*
 * Works out how a chat peer is shown: its name, its head image, and whether the store marks a
 * group as a discussion. The answers come from the fixed accounts, the local store and the address
 * book, without waiting for the service. A group with no stored name is shown by its id while the
 * service is asked for it; the answer goes into the store, and a notice then makes the list look
 * the name up again.
 */
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVGroup.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "app/chat/AddressBookManager.h"
#include "app/chat/ChatMessageConventions.h"
#include "app/shell/links/ChatNotifications.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/store/IMMsgDBAccess.h"
#include "platform/foundation/notification_center.h"
#include "servicecore/source/qverrors.h"

namespace {

constexpr const char* kGroupHeadImage = "group_head";
constexpr const char* kFemaleDefaultHeadImage = "female_default_head_img";
constexpr const char* kMaleDefaultHeadImage = "male_default_head_img";

// Asks the service for a group without a stored name; a named answer is stored and the list
// reloads that group.
void fetchChatGroupName(const std::string& groupId) {
  const auto manager = QVDevice::sharedInstance()->messageManagerImp();
  if (!manager) return;
  manager->getGroupDetail(groupId, [groupId](const QVError& error, const std::any& object) {
    if (error.errorCode() != kAnswerOk) return;
    const auto* group = std::any_cast<std::shared_ptr<QVGroup>>(&object);
    // The pointer form of any_cast gives null for another type instead of throwing. An empty name
    // is dropped as well: after storing it, the reload would find no name and ask the service
    // again.
    if (!group || !*group || (*group)->name().empty()) return;
    IMMsgDBAccess::sharedInstance()->addGroupIDs({*group});
    foundation::NotificationCenter::defaultCenter().post(kNotificationReloadSessionGroup, groupId);
  });
}

}  // namespace

std::string DemoGlobalClass::getOtherNameWithPhone(const std::string& peer) {
  if (peer.empty()) return "";
  if (peer == kSystemNoticeAccount) return kSystemNoticeDisplayName;
  if (peer == kCustomerServiceAccount) return kCustomerServiceDisplayName;
  const auto store = IMMsgDBAccess::sharedInstance();
  if (isGroupSessionId(peer)) {
    std::string name = store->getGroupNameOfId(peer);
    if (!name.empty()) return name;
    fetchChatGroupName(peer);
    return peer;
  }
  if (const auto contact = AddressBookManager::sharedInstance()->checkAddressBook(peer)) {
    // A contact without a name does not end the search; the stored nickname is tried next.
    if (contact->name() && !contact->name()->empty()) return *contact->name();
  }
  std::string nickName = store->getUserName(peer);
  return nickName.empty() ? peer : nickName;
}

std::string DemoGlobalClass::getOtherImageWithPhone(const std::string& peer) {
  if (isGroupSessionId(peer)) return kGroupHeadImage;
  if (const auto contact = AddressBookManager::sharedInstance()->checkAddressBook(peer)) return contact->head();
  // Only a stored 2 selects the female image; any other value, an unset sex included, gets the
  // male one.
  return IMMsgDBAccess::sharedInstance()->getUserSex(peer) == 2 ? kFemaleDefaultHeadImage : kMaleDefaultHeadImage;
}

bool DemoGlobalClass::isDiscussGroupOfId(const std::string& groupId) {
  return IMMsgDBAccess::sharedInstance()->isDiscussOfGroupId(groupId);
}
