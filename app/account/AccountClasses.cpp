#include "app/account/AccountClasses.h"

#include "app/account/AboutUsViewController.h"
#include "app/account/AccountShellLink.h"
#include "app/account/AgreementViewController.h"
#include "app/account/BlackListVC.h"
#include "app/account/FeedBackViewController.h"
#include "app/account/MoreViewController.h"
#include "app/account/PersonDetailVC.h"
#include "app/account/PlayVoiceView.h"
#include "app/account/AlbumMD.h"
#include "app/account/DDNavBrowserViewController.h"
#include "app/account/DDPageCtrlViewController.h"
#include "app/account/EditImgViewController.h"
#include "app/account/EditInfoVC.h"
#include "app/account/EditPersonInfoVC.h"
#include "app/account/BuildCharaterVC.h"
#include "app/account/LoginViewController.h"
#include "app/account/ModifyPassWordViewController.h"
#include "app/account/PhotoCell.h"
#include "app/account/RealCertificationVC.h"
#include "app/account/SelfCenterVC.h"
#include "app/account/RegisterViewController.h"
#include "app/account/SettingPSWViewController.h"
#include "app/account/TopicInterestVC.h"
#include "app/account/UserCenterVC.h"
#include "app/shell/views/UserInfoView.h"
#include "platform/foundation/class_registry.h"

namespace account {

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
  PhotoCell::registerLayout();
  AccountLink::install(std::make_shared<AccountShellLink>());
}

}  // namespace account
