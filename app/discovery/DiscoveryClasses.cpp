/*
 * Puts eight discovery screens into the class registry and has four cell classes register their
 * layouts. It has to run before a screen or cell is looked up by name.
 */
#include "app/discovery/DiscoveryClasses.h"

#include "app/discovery/bottles/DriftBottleVC.h"
#include "app/discovery/FindCell.h"
#include "app/discovery/FindVC.h"
#include "app/discovery/FriendListVC.h"
#include "app/discovery/HomeVC.h"
#include "app/discovery/rankings/RankCell.h"
#include "app/discovery/rankings/RankingVC.h"
#include "app/discovery/SearchVC.h"
#include "app/discovery/bottles/SecertCell.h"
#include "app/discovery/bottles/SecertDetailCell.h"
#include "app/discovery/ShakeVC.h"
#include "app/discovery/TelephoneBookVC.h"
#include "platform/foundation/class_registry.h"

namespace discovery {

void registerClasses() {
  foundation::ClassRegistry::add<HomeVC>();
  foundation::ClassRegistry::add<RankingVC>();
  foundation::ClassRegistry::add<FindVC>();
  foundation::ClassRegistry::add<FriendListVC>();
  foundation::ClassRegistry::add<SearchVC>();
  foundation::ClassRegistry::add<ShakeVC>();
  foundation::ClassRegistry::add<DriftBottleVC>();
  foundation::ClassRegistry::add<TelephoneBookVC>();
  // The builder is stored under FindCell::kLayoutName, the same constant FindVC passes when it
  // needs a cell, so the two stay matched.
  FindCell::registerLayout();
  RankCell::registerLayout();
  SecertCell::registerLayout();
  SecertDetailCell::registerLayout();
}

}  // namespace discovery
