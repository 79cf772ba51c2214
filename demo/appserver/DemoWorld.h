#pragma once

#include <memory>
#include <string>
#include <vector>

#include "demo/appserver/LoopbackAppServer.h"
#include "platform/foundation/value.h"

namespace demo {

class AccountHandlers;
class CallHandlers;
class CallSettingsHandlers;
class CoinLedger;
class DiscoveryHandlers;
class DriftBottleHandlers;
class EconomyHandlers;
class HomeListHandlers;
class HouseHandlers;
class PeopleHandlers;
class ProfileHandlers;

// The application server of the demo (scripts/serve, scripts/run): every handler set installed
// on a LoopbackAppServer and filled with the demo people (demo::kDemoPeople: heads, ages,
// signatures, charm ranks and gifts, some online, some pairs of them in a call), a few drift
// bottles, houses and a gift history, so that every tab and the screens a tap away show
// something. Every account holds coins and points in one CoinLedger, which gifts, calls,
// bottles, houses, furniture and VIP periods draw on, and logs in on the form with its mobile
// number (demo::mobileOf) and demo::kDemoPassword. The pictures in `picturesFolder` (heads and
// photos drawn at build time) are served under "pictures/"; the people's heads point there. The
// demo's own account is demo::kDemoPeople[0].
class DemoWorld {
 public:
  static std::unique_ptr<DemoWorld> install(LoopbackAppServer& server, const std::string& picturesFolder);

  // The address of a served picture file ("head_3.png").
  std::string pictureUrl(const std::string& file) const;
  // How many picture files are served.
  std::size_t pictureCount() const { return pictures_; }

 private:
  explicit DemoWorld(LoopbackAppServer& server) : server_(server) {}
  void servePictures(const std::string& folder);
  void fillPeople();
  void fillRankings();
  // The people of one sex by the charm the function gives each (by its place among the demo
  // people), highest first.
  std::vector<foundation::Value> charmRanking(const std::string& sex, int (*charm)(std::size_t)) const;
  // The demo's five houses in that order, the first worth `topValue`, each next `step` less.
  static std::vector<foundation::Value> houseRanking(const std::vector<int>& order, int topValue, int step);
  void fillBottles();
  void fillHouses();
  void fillEconomy();
  void fillCallPairs();
  std::string headOf(std::size_t index) const;

  LoopbackAppServer& server_;  // Not owned: it outlives the handlers it holds.
  std::size_t pictures_ = 0;
  std::shared_ptr<CoinLedger> ledger_;
  std::shared_ptr<AccountHandlers> accounts_;
  std::shared_ptr<CallHandlers> calls_;
  std::shared_ptr<CallSettingsHandlers> callSettings_;
  std::shared_ptr<ProfileHandlers> profiles_;
  std::shared_ptr<HomeListHandlers> home_;
  std::shared_ptr<DiscoveryHandlers> discovery_;
  std::shared_ptr<DriftBottleHandlers> bottles_;
  std::shared_ptr<HouseHandlers> houses_;
  std::shared_ptr<EconomyHandlers> economy_;
  std::shared_ptr<PeopleHandlers> people_;
};

}  // namespace demo
