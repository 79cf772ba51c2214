/*
 * Serves the houses from tables in memory. Each route gives a scripted reply if one waits and
 * otherwise calls answer(), which takes mutex_ once and hands the request to the step for its
 * path. Those steps run under that lock and change the same tables the setters fill, so a bought
 * house appears in the next list. Coins are kept apart in a CoinLedger, charged through spend()
 * before a house is added or a level raised.
 */
#include "demo/appserver/house/HouseHandlers.h"

namespace demo {

namespace {

foundation::Value houseReply(std::int64_t result, const char* msg) { return {{"result", result}, {"msg", msg}}; }

}  // namespace

std::shared_ptr<HouseHandlers> HouseHandlers::install(LoopbackAppServer& server, std::shared_ptr<CoinLedger> ledger) {
  auto handlers = std::make_shared<HouseHandlers>();
  if (!ledger) {
    // Alone, the houses' one user has no coins until told.
    ledger = std::make_shared<CoinLedger>();
    ledger->setBalance(ledger->defaultAccount(), CoinLedger::Purse::Coins, 0);
  }
  handlers->ledger_ = std::move(ledger);
  for (const char* path : {kHouseListPath, kInviteCountPath, kBuyPath, kSignInfoPath, kSignPath, kUpgradePath, kInvitePath,
                           kDetailPath, kShopPath, kOwnedFurniturePath, kBuyFurniturePath, kInvitationListPath, kReplyPath}) {
    // Capturing the bare pointer is enough, as the paths are constants that last as long as the
    // program.
    server.on(path, [handlers, path](const ServerRequest& request) {
      if (auto scripted = handlers->script_.take(path)) return *scripted;
      return handlers->answer(path, request);
    });
  }
  return handlers;
}

void HouseHandlers::setHouses(std::vector<foundation::Value> houses, double price) {
  std::lock_guard lock(mutex_);
  houses_ = std::move(houses);
  price_ = price;
}

void HouseHandlers::setSignInfo(const std::string& houseID, foundation::Value info) {
  std::lock_guard lock(mutex_);
  signInfo_[houseID] = std::move(info);
}

void HouseHandlers::setInviteCount(std::int64_t count) {
  std::lock_guard lock(mutex_);
  inviteCount_ = count;
}

void HouseHandlers::setCoins(double coins) {
  ledger_->setBalance(ledger_->defaultAccount(), CoinLedger::Purse::Coins, coins);
}

double HouseHandlers::coins() const {
  // An account without a balance reads as 0. No lock is needed for ledger_ itself, which stays the
  // same after install().
  return ledger_->balance(ledger_->defaultAccount(), CoinLedger::Purse::Coins).value_or(0);
}

// Charges the account that sent the request, which need not be the default one that setCoins() and
// coins() work on.
bool HouseHandlers::spend(const ServerRequest& request, double price, const std::string& title) {
  return ledger_->spend(ledger_->accountOf(request), CoinLedger::Purse::Coins, price, title);
}

std::vector<std::pair<std::string, std::string>> HouseHandlers::invitations() const {
  std::lock_guard lock(mutex_);
  return invitations_;
}

// Call with mutex_ held. It creates the state of a house not seen before and replaces a stored
// value that is not an object with an empty one, so callers can write fields through the
// reference.
foundation::Value& HouseHandlers::signInfo(const std::string& houseID) {
  foundation::Value& info = signInfo_[houseID];
  if (!info.is_object()) info = foundation::Value::object();
  return info;
}

ServerReply HouseHandlers::answer(const std::string& path, const ServerRequest& request) {
  std::lock_guard lock(mutex_);
  const std::string houseID = request.param("house_id");
  if (isFurnishingPath(path)) return answerFurnishing(path, request);
  if (path == kHouseListPath) {
    foundation::Value items = foundation::Value::array();
    for (const auto& house : houses_) items.push_back(house);
    return ServerReply::json({{"result", 1}, {"msg", "成功"}, {"items", std::move(items)}, {"new_house_coin_count", price_}});
  }
  if (path == kInviteCountPath) return ServerReply::json({{"result", 1}, {"invite_count", inviteCount_}});
  if (path == kBuyPath) return buy(request);
  if (path == kSignInfoPath) {
    // A copy, which keeps "result" out of the stored state. A house without any state is answered
    // with "result" alone.
    foundation::Value info = signInfo(houseID);
    info["result"] = 1;
    return ServerReply::json(info);
  }
  if (path == kSignPath) return signIn(houseID);
  if (path == kUpgradePath) return upgrade(request);
  // The path left is kInvitePath. A new path added to install() needs its own branch above, or its
  // requests would be recorded here as invitations.
  invitations_.emplace_back(request.param("user_id"), houseID);
  return ServerReply::json(houseReply(1, "邀请成功"));
}

ServerReply HouseHandlers::buy(const ServerRequest& request) {
  // The charge comes first, so a refused purchase adds no house.
  if (!spend(request, price_, "购买公寓")) return ServerReply::json(houseReply(kResultCoinsShort, kCoinsShortText));
  // The id follows from the length of the list: with two houses listed, the new one is 1002.
  const auto id = static_cast<std::int64_t>(1000 + houses_.size());
  houses_.push_back({{"house_id", id}, {"level", 1}, {"house_kind", foundation::intValue(foundation::Value(request.param("kind")))}});
  return ServerReply::json(houseReply(1, "购买成功"));
}

ServerReply HouseHandlers::signIn(const std::string& houseID) {
  foundation::Value& info = signInfo(houseID);
  const auto count = foundation::intValue(foundation::get(info, "creator_sign_count"));
  // A count of 2 still passes and becomes 3, and the next sign-in is refused without gaining
  // experience. Nothing here looks at the date: the count starts over when setSignInfo() replaces
  // the state.
  if (count >= 3) return ServerReply::json(houseReply(0, kSignedOutText));
  info["creator_sign_count"] = count + 1;
  info["level_exp"] = foundation::doubleValue(foundation::get(info, "level_exp")) + kSignInExperience;
  return ServerReply::json(houseReply(1, "签到成功"));
}

// The level is held in up to three places: the sign-in state, the list item and the detail. Each
// is raised by one from its own value, so a list item at 3 goes to 4 whatever the others say. The
// cost is read from the sign-in state, and an upgrade leaves it unchanged.
ServerReply HouseHandlers::upgrade(const ServerRequest& request) {
  const std::string houseID = request.param("house_id");
  foundation::Value& info = signInfo(houseID);
  const double cost = foundation::doubleValue(foundation::get(info, "level_up_coin_count"));
  if (!spend(request, cost, "公寓升级")) return ServerReply::json(houseReply(kResultCoinsShort, kCoinsShortText));
  info["level"] = foundation::doubleValue(foundation::get(info, "level")) + 1;
  for (auto& house : houses_) {
    if (foundation::textOf(foundation::get(house, "house_id")) == houseID) {
      house["level"] = foundation::doubleValue(foundation::get(house, "level")) + 1;
    }
  }
  // Uses find so that no detail is created here, and a house without one keeps answering
  // kNoHouseText.
  if (auto detail = details_.find(houseID); detail != details_.end()) {
    detail->second["house_level"] = foundation::doubleValue(foundation::get(detail->second, "house_level")) + 1;
  }
  return ServerReply::json(houseReply(1, "升级成功"));
}

}  // namespace demo
