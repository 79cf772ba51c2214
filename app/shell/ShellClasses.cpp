#include "app/shell/ShellClasses.h"

#include "app/shell/models/AlbumImages.h"
#include "app/shell/views/cells/AngleCell.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/models/FigureMD.h"
#include "app/shell/models/FigureTypes.h"
#include "app/shell/models/FurnitureCategory.h"
#include "app/shell/models/GiftItems.h"
#include "app/shell/models/GiftMD.h"
#include "app/shell/models/GuardMD.h"
#include "app/shell/models/HomeModel.h"
#include "app/shell/models/HomeUsers.h"
#include "app/shell/models/HouseDetailMD.h"
#include "app/shell/models/ImgModel.h"
#include "app/shell/views/cells/MoreListCell.h"
#include "app/shell/views/cells/PersonCell.h"
#include "app/shell/models/PersonInfoModel.h"
#include "app/shell/models/TempModel.h"
#include "app/shell/models/UserModel.h"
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
