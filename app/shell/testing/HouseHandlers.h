#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/testing/LoopbackAppServer.h"
#include "app/shell/testing/ScriptedReplies.h"
#include "app/shell/testing/ServerExchange.h"
#include "platform/foundation/value.h"

namespace app::testing {

// The virtual houses of the application server, installed on a LoopbackAppServer:
// - "/velqo/myhouselist" answers the user's houses and the price of a new one;
// - "/velqo/newinvitationcount" answers the count of new invitations;
// - "/velqo/buyhousewithcoin" buys a house of the "kind" for the price, or answers 212 when the
//   coins do not suffice;
// - "/velqo/housesigninfo" answers a house's sign-in state ("house_id");
// - "/velqo/housesign" counts a sign-in of the creator, three a day, and adds kSignInExperience;
// - "/velqo/upgradehouselevel" raises the level for "level_up_coin_count" coins, or answers 212;
// - "/velqo/invitationuser" records the invitation ("user_id", "house_id").
// Tests fill the tables, script the next answer of a path or hold a request until released.
//
//   auto houses = HouseHandlers::install(*server);
//   houses->setHouses({{{"house_id", 7}, {"level", 3}, {"house_kind", 1}}}, 800);
//
// Handlers run on the server's threads: everything here is thread-safe.
class HouseHandlers {
 public:
  static constexpr const char* kHouseListPath = "/velqo/myhouselist";
  static constexpr const char* kInviteCountPath = "/velqo/newinvitationcount";
  static constexpr const char* kBuyPath = "/velqo/buyhousewithcoin";
  static constexpr const char* kSignInfoPath = "/velqo/housesigninfo";
  static constexpr const char* kSignPath = "/velqo/housesign";
  static constexpr const char* kUpgradePath = "/velqo/upgradehouselevel";
  static constexpr const char* kInvitePath = "/velqo/invitationuser";
  static constexpr std::int64_t kCoinsShort = 212;
  static constexpr const char* kCoinsShortText = "金币不足";
  static constexpr const char* kSignedOutText = "今天已经签到3次";
  static constexpr double kSignInExperience = 10;

  static std::shared_ptr<HouseHandlers> install(LoopbackAppServer& server);

  // The houses as list items ("house_id", "level", "house_kind", ...) and the new-house price.
  void setHouses(std::vector<foundation::Value> houses, double price);
  // A house's sign-in state as "/velqo/housesigninfo" answers it.
  void setSignInfo(const std::string& houseID, foundation::Value info);
  void setInviteCount(std::int64_t count);
  void setCoins(double coins);
  double coins() const;
  // (user id, house id) of every invitation, in order.
  std::vector<std::pair<std::string, std::string>> invitations() const;

  void scriptNext(const std::string& path, ServerReply reply) { script_.scriptNext(path, std::move(reply)); }
  std::shared_ptr<HeldRequest> holdNext(const std::string& path) { return script_.holdNext(path); }

 private:
  ServerReply answer(const std::string& path, const ServerRequest& request);
  ServerReply buy(const ServerRequest& request);
  ServerReply signIn(const std::string& houseID);
  ServerReply upgrade(const std::string& houseID);
  foundation::Value& signInfo(const std::string& houseID);

  mutable std::mutex mutex_;
  std::vector<foundation::Value> houses_;
  double price_ = 0;
  std::map<std::string, foundation::Value> signInfo_;
  std::int64_t inviteCount_ = 0;
  double coins_ = 0;
  std::vector<std::pair<std::string, std::string>> invitations_;
  ScriptedReplies script_;
};

}  // namespace app::testing
