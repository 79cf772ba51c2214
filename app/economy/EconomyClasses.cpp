/*
 * Makes the economy classes and row layouts known to the platform in one call. Screens, reply
 * models and record items go into the class registry, while the table rows register layouts of
 * their own. The call has to come before a list loads its first row, since a row is loaded by its
 * layout name.
 */
#include "app/economy/EconomyClasses.h"

#include "app/economy/CoinCoinList.h"
#include "app/economy/CoinExchangeVC.h"
#include "app/economy/CoinModel.h"
#include "app/economy/CoinStoreVC.h"
#include "app/economy/DetailCell.h"
#include "app/economy/ExperienceVC.h"
#include "app/economy/GetMoneyVC.h"
#include "app/economy/GiftDetailVC.h"
#include "app/economy/GuardPersonVC.h"
#include "app/economy/DiscipleCell.h"
#include "app/economy/IntegralWallVC.h"
#include "app/economy/MactutorialViewController.h"
#include "app/economy/MakeMoneyVC.h"
#include "app/economy/MyDiscipleVC.h"
#include "app/economy/GiftListCell.h"
#include "app/economy/PurchaseRecordsVC.h"
#include "app/economy/RecordItems.h"
#include "app/economy/VipCell.h"
#include "app/economy/VipDetaildVC.h"
#include "app/economy/WalletVC.h"
#include "platform/foundation/class_registry.h"

namespace economy {

// A new screen that is opened by name, or a new row loaded by layout name, needs its own line
// here.
void registerClasses() {
  foundation::ClassRegistry::add<CoinStoreVC>();
  foundation::ClassRegistry::add<WalletVC>();
  foundation::ClassRegistry::add<GetMoneyVC>();
  foundation::ClassRegistry::add<GiftDetailVC>();
  // CoinModel holds CoinCoinList objects, so the record class is registered beside the reply
  // class.
  foundation::ClassRegistry::add<CoinModel>();
  foundation::ClassRegistry::add<CoinCoinList>();
  foundation::ClassRegistry::add<IntergalItems>();
  foundation::ClassRegistry::add<ExperienceItems>();
  foundation::ClassRegistry::add<PurchaseRecordItems>();
  foundation::ClassRegistry::add<PurchaseRecordMD>();
  foundation::ClassRegistry::add<VipDetaildVC>();
  foundation::ClassRegistry::add<PurchaseRecordsVC>();
  foundation::ClassRegistry::add<IntergalMD>();
  foundation::ClassRegistry::add<ExperienceMD>();
  foundation::ClassRegistry::add<CoinExchangeVC>();
  foundation::ClassRegistry::add<ExperienceVC>();
  foundation::ClassRegistry::add<MactutorialViewController>();
  foundation::ClassRegistry::add<GuardPersonVC>();
  foundation::ClassRegistry::add<MakeMoneyVC>();
  foundation::ClassRegistry::add<MyDiscipleVC>();
  foundation::ClassRegistry::add<IntegralWallVC>();
  // DetailCell and DiscipleCell each register a builder under their kLayoutName, the same name
  // their dequeueOrLoad() passes on when it needs a row.
  DetailCell::registerLayout();
  VipCell::registerLayout();
  GiftListCell::registerLayout();
  DiscipleCell::registerLayout();
  MakeMoneyCell::registerLayout();
}

}  // namespace economy
