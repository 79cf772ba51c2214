/*
 * Makes the account section known to the rest of the app in one call: its screens and a few other
 * classes go into the class registry, the photo cell sets up its layout, and the section's
 * implementation of the shell link is installed.
 */
#include "app/account/AccountClasses.h"

#include "app/account/settings/AboutUsViewController.h"
#include "app/account/AccountShellLink.h"
#include "app/account/login/AgreementViewController.h"
#include "app/account/settings/BlackListVC.h"
#include "app/account/person/FeedBackViewController.h"
#include "app/account/settings/MoreViewController.h"
#include "app/account/person/PersonDetailVC.h"
#include "app/account/person/PlayVoiceView.h"
#include "app/account/profile/AlbumMD.h"
#include "app/account/photos/DDNavBrowserViewController.h"
#include "app/account/photos/DDPageCtrlViewController.h"
#include "app/account/profile/EditImgViewController.h"
#include "app/account/profile/EditInfoVC.h"
#include "app/account/profile/EditPersonInfoVC.h"
#include "app/account/profile/BuildCharaterVC.h"
#include "app/account/login/LoginViewController.h"
#include "app/account/settings/ModifyPassWordViewController.h"
#include "app/account/person/PhotoCell.h"
#include "app/account/profile/RealCertificationVC.h"
#include "app/account/profile/SelfCenterVC.h"
#include "app/account/login/RegisterViewController.h"
#include "app/account/login/SettingPSWViewController.h"
#include "app/account/profile/TopicInterestVC.h"
#include "app/account/UserCenterVC.h"
#include "app/shell/views/UserInfoView.h"
#include "platform/foundation/class_registry.h"

namespace account {

// Registration is explicit: including a class's header does not register it, so a new class that
// has to be found through the registry needs its own add line here as well as its include. The
// function checks no condition and keeps no record of having run; a second call would go through
// every step again and install a new link object.
void registerClasses() {
  foundation::ClassRegistry::add<AboutUsViewController>();
  foundation::ClassRegistry::add<AgreementViewController>();
  foundation::ClassRegistry::add<BlackListVC>();
  foundation::ClassRegistry::add<FeedBackViewController>();
  foundation::ClassRegistry::add<MoreViewController>();
  foundation::ClassRegistry::add<PersonDetailVC>();
  foundation::ClassRegistry::add<AlbumMD>();
  foundation::ClassRegistry::add<DDNavBrowserViewController>();
  foundation::ClassRegistry::add<DDPageCtrlViewController>();
  foundation::ClassRegistry::add<EditImgViewController>();
  foundation::ClassRegistry::add<EditInfoVC>();
  foundation::ClassRegistry::add<EditPersonInfoVC>();
  foundation::ClassRegistry::add<BuildCharaterVC>();
  foundation::ClassRegistry::add<LoginViewController>();
  foundation::ClassRegistry::add<ModifyPassWordViewController>();
  foundation::ClassRegistry::add<RealCertificationVC>();
  foundation::ClassRegistry::add<RegisterViewController>();
  foundation::ClassRegistry::add<SelfCenterVC>();
  foundation::ClassRegistry::add<SettingPSWViewController>();
  foundation::ClassRegistry::add<TopicInterestVC>();
  foundation::ClassRegistry::add<UserCenterVC>();
  foundation::ClassRegistry::add<PhotoCell>();
  // The cell needs this class-level step besides its entry in the registry; no cell has to exist
  // for it.
  PhotoCell::registerLayout();
  // The link is created here and handed over as a shared pointer. No reference to it is kept in
  // this function, so its lifetime is up to AccountLink and whoever shares it from there.
  AccountLink::install(std::make_shared<AccountShellLink>());
}

}  // namespace account
