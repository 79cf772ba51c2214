/*
 * Makes the house classes known at run time in one call: screens and models go into the class
 * registry, and the two row cells register their layouts. The call has to come before one of these
 * classes is looked up by name or a house row is loaded.
 */
#include "app/house/HouseClasses.h"

#include "app/house/FurnitureItems.h"
#include "app/house/FurnitureMD.h"
#include "app/house/HouseDetailVC.h"
#include "app/house/HouseHoldCell.h"
#include "app/house/HouseInviteItems.h"
#include "app/house/HouseInviteMD.h"
#include "app/house/HouseItems.h"
#include "app/house/HouseListVC.h"
#include "app/house/HouseMD.h"
#include "app/house/HouseSign.h"
#include "app/house/InvitatePersonCell.h"
#include "app/house/InvitationListVC.h"
#include "app/house/MyHouseItemVC.h"
#include "platform/foundation/class_registry.h"

namespace house {

void registerClasses() {
  foundation::ClassRegistry::add<HouseListVC>();
  foundation::ClassRegistry::add<HouseDetailVC>();
  foundation::ClassRegistry::add<InvitationListVC>();
  foundation::ClassRegistry::add<MyHouseItemVC>();
  foundation::ClassRegistry::add<HouseMD>();
  foundation::ClassRegistry::add<HouseItems>();
  foundation::ClassRegistry::add<HouseSign>();
  foundation::ClassRegistry::add<FurnitureMD>();
  foundation::ClassRegistry::add<FurnitureItems>();
  foundation::ClassRegistry::add<HouseInviteMD>();
  foundation::ClassRegistry::add<HouseInviteItems>();
  // HouseHoldCell::load() takes its rows from the layout registered here.
  HouseHoldCell::registerLayout();
  InvitatePersonCell::registerLayout();
}

}  // namespace house
