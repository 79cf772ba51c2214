#include "app/calls/CallsClasses.h"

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
  foundation::ClassRegistry::add<RandomCallViewController>();
  foundation::ClassRegistry::add<VideoViewController>();
  foundation::ClassRegistry::add<RandomPhoneMD>();
  foundation::ClassRegistry::add<RandomPhoneOtherPeople>();
}

}  // namespace calls
