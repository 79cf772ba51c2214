#include "app/shell/ShellClasses.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/GiftItems.h"
#include "app/shell/GiftMD.h"
#include "app/shell/PersonInfoModel.h"
#include "app/shell/TempModel.h"
#include "app/shell/UserModel.h"
#include "platform/foundation/class_registry.h"

namespace shell {

void registerClasses() {
  foundation::ClassRegistry::add<AppDelegate>();
  foundation::ClassRegistry::add<GiftItems>();
  foundation::ClassRegistry::add<GiftMD>();
  foundation::ClassRegistry::add<PersonInfoModel>();
  foundation::ClassRegistry::add<TempModel>();
  foundation::ClassRegistry::add<UserModel>();
}

}  // namespace shell
