#include "app/shell/ShellClasses.h"

#include "app/shell/AlbumImages.h"
#include "app/shell/AngleCell.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/FigureMD.h"
#include "app/shell/FigureTypes.h"
#include "app/shell/FurnitureCategory.h"
#include "app/shell/GiftItems.h"
#include "app/shell/GiftMD.h"
#include "app/shell/GuardMD.h"
#include "app/shell/HomeModel.h"
#include "app/shell/HomeUsers.h"
#include "app/shell/HouseDetailMD.h"
#include "app/shell/ImgModel.h"
#include "app/shell/MoreListCell.h"
#include "app/shell/PersonCell.h"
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
  // Models and cells of the people lists, profiles, guards and houses, which several
  // subsystems share.
  foundation::ClassRegistry::add<AlbumImages>();
  foundation::ClassRegistry::add<FigureItems>();
  foundation::ClassRegistry::add<FigureMD>();
  foundation::ClassRegistry::add<FigureTypes>();
  foundation::ClassRegistry::add<FurnitureCategory>();
  foundation::ClassRegistry::add<GuardItems>();
  foundation::ClassRegistry::add<GuardMD>();
  foundation::ClassRegistry::add<HomeModel>();
  foundation::ClassRegistry::add<HomeUsers>();
  foundation::ClassRegistry::add<HouseDetailMD>();
  foundation::ClassRegistry::add<ImgModel>();
  AngleCell::registerLayout();
  MoreListCell::registerLayout();
  PersonCell::registerLayout();
}

}  // namespace shell
