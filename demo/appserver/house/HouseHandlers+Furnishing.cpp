// The detail, the furniture and the invitations received of the loopback house handlers.
#include <string>
#include <utility>
#include <vector>

#include "demo/appserver/house/HouseHandlers.h"
#include "platform/foundation/text.h"

namespace demo {

namespace {

foundation::Value furnishingReply(std::int64_t result, const char* msg) { return {{"result", result}, {"msg", msg}}; }

foundation::Value listReply(const std::vector<foundation::Value>& rows) {
  foundation::Value items = foundation::Value::array();
  for (const auto& row : rows) items.push_back(row);
  return {{"result", 1}, {"msg", "成功"}, {"items", std::move(items)}};
}

}  // namespace

void HouseHandlers::setDetail(const std::string& houseID, foundation::Value detail) {
  std::lock_guard lock(mutex_);
  details_[houseID] = std::move(detail);
}

void HouseHandlers::setShop(const std::string& categoryID, std::vector<foundation::Value> pieces) {
  std::lock_guard lock(mutex_);
  shop_[categoryID] = std::move(pieces);
}

std::vector<std::string> HouseHandlers::owned(const std::string& houseID, const std::string& categoryID) const {
  std::lock_guard lock(mutex_);
  // Looks up with find because operator[] would insert an empty entry and cannot be used in a
  // const method.
  const auto found = owned_.find({houseID, categoryID});
  return found == owned_.end() ? std::vector<std::string>{} : found->second;
}

void HouseHandlers::setInvitationsReceived(std::vector<foundation::Value> invitations) {
  std::lock_guard lock(mutex_);
  received_ = std::move(invitations);
}

std::vector<std::pair<std::string, std::string>> HouseHandlers::replies() const {
  std::lock_guard lock(mutex_);
  return replies_;
}

// Must name the same paths that answerFurnishing() handles. One left out here would fall through
// answer() to its last step and be recorded as an invitation.
bool HouseHandlers::isFurnishingPath(const std::string& path) {
  for (const char* own : {kDetailPath, kShopPath, kOwnedFurniturePath, kBuyFurniturePath, kInvitationListPath, kReplyPath}) {
    if (path == own) return true;
  }
  return false;
}

// The caller holds mutex_ and uses the pointer only under that lock, because it points into shop_
// and setShop() may replace the pieces. When two categories hold the same id, the category that
// sorts first wins.
const foundation::Value* HouseHandlers::shopPiece(const std::string& furnitureID, std::string* categoryID) const {
  for (const auto& [category, pieces] : shop_) {
    for (const auto& piece : pieces) {
      if (foundation::textOf(foundation::get(piece, "furniture_id")) != furnitureID) continue;
      if (categoryID) *categoryID = category;
      return &piece;
    }
  }
  return nullptr;
}

// Runs under the lock that answer() took. std::mutex is not recursive, so nothing called from here
// may lock it again, which rules out owned() and replies().
ServerReply HouseHandlers::answerFurnishing(const std::string& path, const ServerRequest& request) {
  const std::string houseID = request.param("house_id");
  const std::string categoryID = request.param("category_id");
  if (path == kDetailPath) {
    const auto detail = details_.find(houseID);
    if (detail == details_.end()) return ServerReply::json(furnishingReply(0, kNoHouseText));
    // A copy, so that "result" goes into the answer and not into the stored detail.
    foundation::Value answer = detail->second;
    answer["result"] = 1;
    return ServerReply::json(answer);
  }
  if (path == kShopPath) {
    const auto pieces = shop_.find(categoryID);
    return ServerReply::json(listReply(pieces == shop_.end() ? std::vector<foundation::Value>{} : pieces->second));
  }
  if (path == kOwnedFurniturePath) {
    std::vector<foundation::Value> pieces;
    for (const auto& id : owned_[{houseID, categoryID}]) {
      // The house keeps ids only and the shop supplies the rest, so a piece whose id has left the
      // shop drops out of this list while owned() still names it.
      if (const auto* piece = shopPiece(id, nullptr)) pieces.push_back(*piece);
    }
    return ServerReply::json(listReply(pieces));
  }
  if (path == kBuyFurniturePath) return buyFurniture(request);
  if (path == kInvitationListPath) return ServerReply::json(listReply(received_));
  // Of the paths isFurnishingPath() lets through, kReplyPath is the one left.
  return reply(request);
}

// Finds and prices every id first, then charges once, then records, so an unknown id anywhere in
// the list refuses the whole purchase with no coins taken. An id named twice is paid for and owned
// twice: "1,2,1" with piece 1 at 50 coins and piece 2 free costs 100 and adds three entries.
ServerReply HouseHandlers::buyFurniture(const ServerRequest& request) {
  double cost = 0;
  std::vector<std::pair<std::string, std::string>> bought;  // (category, piece)
  for (const auto& id : foundation::text::split(request.param("furniture_id"), ",")) {
    std::string category;
    const auto* piece = shopPiece(id, &category);
    if (!piece) return ServerReply::json(furnishingReply(0, kNoFurnitureText));
    if (foundation::doubleValue(foundation::get(*piece, "is_temp_free")) == 0) {
      cost += foundation::doubleValue(foundation::get(*piece, "coin_price"));
    }
    bought.emplace_back(category, id);
  }
  if (!spend(request, cost, "购买家具")) return ServerReply::json(furnishingReply(kResultCoinsShort, kCoinsShortText));
  const std::string houseID = request.param("house_id");
  // The category is the one the shop lists the piece under, not a parameter of the request, so the
  // piece shows up in that category's owned list.
  for (const auto& [category, id] : bought) owned_[{houseID, category}].push_back(id);
  return ServerReply::json(furnishingReply(1, "置办成功"));
}

// A reply is recorded only when its invitation is still on the list. Since the invitation is then
// removed, answering it again gets kNoInvitationText, unless another entry has the same id.
ServerReply HouseHandlers::reply(const ServerRequest& request) {
  const std::string id = request.param("id");
  for (auto invitation = received_.begin(); invitation != received_.end(); ++invitation) {
    if (foundation::textOf(foundation::get(*invitation, "id")) != id) continue;
    const std::string status = request.param("status");
    replies_.emplace_back(id, status);
    // Any other status just takes the invitation off the list. With two houses listed, the joined
    // one gets id 3002, where buy() would give 1002.
    if (status == "1") {
      houses_.push_back({{"house_id", 3000 + static_cast<std::int64_t>(houses_.size())},
                         {"house_kind", foundation::get(*invitation, "house_kind")},
                         {"level", foundation::get(*invitation, "house_level")},
                         {"creator_id", foundation::get(*invitation, "user_id")},
                         {"is_agree_invite", 1}});
    }
    // Comes after the fields are read from the invitation, and the return must follow because
    // erase invalidates the iterator.
    received_.erase(invitation);
    return ServerReply::json(furnishingReply(1, "成功"));
  }
  return ServerReply::json(furnishingReply(0, kNoInvitationText));
}

}  // namespace demo
