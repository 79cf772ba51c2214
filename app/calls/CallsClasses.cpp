/*
 * Makes the call feature usable by the rest of the app in one pass. Screens and models enter the
 * class registry, so that they can be made from their names; PrivilegeVC and the cells also
 * register layouts; and the shell's CallLink receives its implementation.
 */
#include "app/calls/CallsClasses.h"

#include "app/calls/CallsShellLink.h"
#include "app/calls/EvaluationVC.h"
#include "app/calls/InCallMD.h"
#include "app/calls/OnPhoneCell.h"
#include "app/calls/PhoneVC.h"
#include "app/calls/PrivilegeCell.h"
#include "app/calls/PrivilegeVC.h"
#include "app/calls/RandomCallViewController.h"
#include "app/calls/RandomPhoneMD.h"
#include "app/calls/VideoViewController.h"
#include "app/calls/VoipCallController.h"
#include "app/calls/VoipIncomingViewController.h"
#include "platform/foundation/class_registry.h"

namespace calls {

void registerClasses() {
  foundation::ClassRegistry::add<VoipCallController>();
  foundation::ClassRegistry::add<VoipIncomingViewController>();
  foundation::ClassRegistry::add<VideoViewController>();
  foundation::ClassRegistry::add<EvaluationVC>();
  foundation::ClassRegistry::add<PrivilegeVC>();
  PrivilegeVC::registerLayout();
  PrivilegeCell::registerLayout();
  foundation::ClassRegistry::add<PhoneVC>();
  foundation::ClassRegistry::add<InCallMD>();
  foundation::ClassRegistry::add<InCallChatingList>();
  // OnPhoneCell::load looks this layout up by name, so it has to be registered before a
  // PhoneListView builds its rows.
  OnPhoneCell::registerLayout();
  foundation::ClassRegistry::add<RandomPhoneMD>();
  foundation::ClassRegistry::add<RandomPhoneOtherPeople>();
  foundation::ClassRegistry::add<RandomCallViewController>();
  CallLink::install(std::make_shared<CallsShellLink>());
}

}  // namespace calls
