#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/net/AppServerApi.h"
#include "demo/appserver/CoinLedger.h"
#include "demo/appserver/LoopbackAppServer.h"
#include "demo/appserver/ScriptedReplies.h"
#include "demo/appserver/ServerExchange.h"
#include "platform/foundation/value.h"

namespace demo {

// The virtual houses of the application server, installed on a LoopbackAppServer; what they
// cost is taken from the asking account's coins (a CoinLedger):
// - "/velqo/myhouselist" answers the user's houses and the price of a new one;
// - "/velqo/newinvitationcount" answers the count of new invitations;
// - "/velqo/buyhousewithcoin" buys a house of the "kind" for the price, or answers 212 when the
//   coins do not suffice;
// - "/velqo/housesigninfo" answers a house's sign-in state ("house_id");
// - "/velqo/housesign" counts a sign-in of the creator, three a day, and adds kSignInExperience;
// - "/velqo/upgradehouselevel" raises the level for "level_up_coin_count" coins, or answers 212;
// - "/velqo/invitationuser" records the invitation ("user_id", "house_id");
// - "/velqo/housedetail" answers the detail set for "house_id" (its "house_level" follows
//   upgrades), or kNoHouseText;
// - "/velqo/furniturelist" answers the shop's pieces of "category_id";
// - "/velqo/myfurniturelist" answers the pieces a house owns in "category_id";
// - "/velqo/buyfurniture" buys the shop's pieces named in "furniture_id" (ids joined by ",")
//   for "house_id" for the sum of their prices (free pieces cost nothing), or answers 212;
// - "/velqo/invitationlist" answers the invitations received; "/velqo/replyinvitation" takes
//   the invitation "id" off the list and, for "status" 1, lists its house among the user's.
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
  static constexpr const char* kBuyPath = ::kBuyHousePath;
  static constexpr const char* kSignInfoPath = "/velqo/housesigninfo";
  static constexpr const char* kSignPath = "/velqo/housesign";
  static constexpr const char* kUpgradePath = "/velqo/upgradehouselevel";
  static constexpr const char* kInvitePath = "/velqo/invitationuser";
  static constexpr const char* kDetailPath = "/velqo/housedetail";
  static constexpr const char* kShopPath = "/velqo/furniturelist";
  static constexpr const char* kOwnedFurniturePath = "/velqo/myfurniturelist";
  static constexpr const char* kBuyFurniturePath = ::kBuyFurniturePath;
  static constexpr const char* kInvitationListPath = "/velqo/invitationlist";
  static constexpr const char* kReplyPath = "/velqo/replyinvitation";
  static constexpr const char* kNoHouseText = "公寓不存在";
  static constexpr const char* kNoFurnitureText = "家具不存在";
  static constexpr const char* kNoInvitationText = "邀请不存在";
  static constexpr const char* kCoinsShortText = "金币不足";
  static constexpr const char* kSignedOutText = "今天已经签到3次";
  static constexpr double kSignInExperience = 10;

  // Without a ledger to share, keeps one of its own whose default account holds no coins.
  static std::shared_ptr<HouseHandlers> install(LoopbackAppServer& server, std::shared_ptr<CoinLedger> ledger = nullptr);

  // The houses as list items ("house_id", "level", "house_kind", ...) and the new-house price.
  void setHouses(std::vector<foundation::Value> houses, double price);
  // A house's sign-in state as "/velqo/housesigninfo" answers it.
  void setSignInfo(const std::string& houseID, foundation::Value info);
  void setInviteCount(std::int64_t count);
  // The default account's coins.
  void setCoins(double coins);
  double coins() const;
  // (user id, house id) of every invitation, in order.
  std::vector<std::pair<std::string, std::string>> invitations() const;

  // The detail of a house as "/velqo/housedetail" answers it ("house_name", "creator_id",
  // "house_level", "category_list", ...).
  void setDetail(const std::string& houseID, foundation::Value detail);
  // The shop's pieces of a category ("furniture_id", "name", "coin_price", "is_temp_free", ...).
  void setShop(const std::string& categoryID, std::vector<foundation::Value> pieces);
  // The ids of the pieces the house owns, by category, in order of purchase.
  std::vector<std::string> owned(const std::string& houseID, const std::string& categoryID) const;
  // The invitations received ("id", "user_id", "nick_name", "house_kind", "house_level").
  void setInvitationsReceived(std::vector<foundation::Value> invitations);
  // (invitation id, status) of every reply, in order.
  std::vector<std::pair<std::string, std::string>> replies() const;

  void scriptNext(const std::string& path, ServerReply reply) { script_.scriptNext(path, std::move(reply)); }
  std::shared_ptr<HeldRequest> holdNext(const std::string& path) { return script_.holdNext(path); }

 private:
  ServerReply answer(const std::string& path, const ServerRequest& request);
  ServerReply buy(const ServerRequest& request);
  ServerReply signIn(const std::string& houseID);
  ServerReply upgrade(const ServerRequest& request);
  // Takes the coins from the asking account; false when they do not suffice.
  bool spend(const ServerRequest& request, double price, const std::string& title);
  foundation::Value& signInfo(const std::string& houseID);
  // The paths of the detail, the furniture and the invitations received (locked by answer).
  static bool isFurnishingPath(const std::string& path);
  ServerReply answerFurnishing(const std::string& path, const ServerRequest& request);
  ServerReply buyFurniture(const ServerRequest& request);
  ServerReply reply(const ServerRequest& request);
  // The shop's piece of that id and its category; null when the shop has none.
  const foundation::Value* shopPiece(const std::string& furnitureID, std::string* categoryID) const;

  mutable std::mutex mutex_;
  std::vector<foundation::Value> houses_;
  double price_ = 0;
  std::map<std::string, foundation::Value> signInfo_;
  std::int64_t inviteCount_ = 0;
  std::shared_ptr<CoinLedger> ledger_;
  std::vector<std::pair<std::string, std::string>> invitations_;
  std::map<std::string, foundation::Value> details_;
  std::map<std::string, std::vector<foundation::Value>> shop_;
  // (house id, category id) -> piece ids.
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> owned_;
  std::vector<foundation::Value> received_;
  std::vector<std::pair<std::string, std::string>> replies_;
  ScriptedReplies script_;
};

}  // namespace demo
