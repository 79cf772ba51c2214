/*
 * Plays the drift bottle game for one own user on a loopback server: bottles are thrown, caught,
 * answered, thrown back, listed and deleted. Every bottle lives in one list, and its sea flag,
 * catcher, reply and listing flags say where it stands; the request handlers change those fields
 * and leave the bottle in the list. Throwing and catching first go through a charge against the
 * coin ledger, which may be shared with other handlers. The mutex guards bottles, people and
 * prices, while balances are kept by the ledger.
 */
#include "demo/appserver/discovery/DriftBottleHandlers.h"

#include <algorithm>
#include <cstdlib>

#include "platform/foundation/format.h"

namespace demo {

namespace {

// Every bottle carries this same time, so list order comes from the position in bottles_ and not
// from the date.
constexpr const char* kBottleSentAt = "2016-03-01 09:00:00";

ServerReply bottleRefusal(const char* msg) { return ServerReply::json({{"result", 0}, {"msg", msg}}); }

}  // namespace

// The path is both the registration name and the script key. A scripted answer skips the method,
// so it charges nothing and changes no bottle.
void DriftBottleHandlers::on(const std::shared_ptr<DriftBottleHandlers>& handlers, LoopbackAppServer& server,
                             const char* path, Answer answer) {
  const std::string key = path;
  server.on(key, [handlers, key, answer](const ServerRequest& request) {
    if (auto scripted = handlers->script_.take(key)) return *scripted;
    return ((*handlers).*answer)(request);
  });
}

std::shared_ptr<DriftBottleHandlers> DriftBottleHandlers::install(LoopbackAppServer& server, std::string ownUserId,
                                                                  std::shared_ptr<CoinLedger> ledger) {
  auto handlers = std::make_shared<DriftBottleHandlers>();
  if (!ledger) {
    // Alone, the own user has no coins until told.
    ledger = std::make_shared<CoinLedger>(ownUserId);
    ledger->setBalance(ownUserId, CoinLedger::Purse::Coins, 0);
  }
  handlers->ledger_ = std::move(ledger);
  // Moved only here because the ledger set up above still reads ownUserId.
  handlers->ownUserId_ = std::move(ownUserId);
  on(handlers, server, kThrowPath, &DriftBottleHandlers::answerThrow);
  on(handlers, server, kCatchPath, &DriftBottleHandlers::answerCatch);
  on(handlers, server, kReplyPath, &DriftBottleHandlers::answerReply);
  on(handlers, server, kThrowBackPath, &DriftBottleHandlers::answerThrowBack);
  on(handlers, server, kListPath, &DriftBottleHandlers::answerList);
  on(handlers, server, kDetailPath, &DriftBottleHandlers::answerDetail);
  on(handlers, server, kDeletePath, &DriftBottleHandlers::answerDelete);
  return handlers;
}

void DriftBottleHandlers::addPerson(const std::string& userId, Person person) {
  std::lock_guard lock(mutex_);
  people_[userId] = std::move(person);
}

// Callers must hold mutex_, since this takes the next id and appends. The reference is to the
// stored bottle, not the local one, which lets addOwnBottle finish it in place.
DriftBottleHandlers::Bottle& DriftBottleHandlers::addBottle(const std::string& senderId, const std::string& text,
                                                            const std::string& image) {
  Bottle bottle;
  bottle.id = nextId_++;
  bottle.senderId = senderId;
  bottle.text = text;
  bottle.image = image;
  bottle.sentAt = kBottleSentAt;
  bottle.inSea = true;
  bottles_.push_back(bottle);
  return bottles_.back();
}

int DriftBottleHandlers::throwIntoSea(const std::string& senderId, const std::string& text, const std::string& image) {
  std::lock_guard lock(mutex_);
  return addBottle(senderId, text, image).id;
}

int DriftBottleHandlers::addOwnBottle(const std::string& text, const std::string& catcherId, const std::string& reply) {
  std::lock_guard lock(mutex_);
  Bottle& bottle = addBottle(ownUserId_, text, "");
  // Taken out of the sea, as this bottle counts as already caught by catcherId.
  bottle.inSea = false;
  bottle.catcherId = catcherId;
  bottle.reply = reply;
  // A bottle added with a reply starts unread for the own user; one with an empty reply does not.
  bottle.unreadForSender = !reply.empty();
  return bottle.id;
}

void DriftBottleHandlers::setPrices(int catchPrice, int throwPrice) {
  std::lock_guard lock(mutex_);
  catchPrice_ = catchPrice;
  throwPrice_ = throwPrice;
}

// Works on the ledger's default account, so with a shared ledger this changes the balance other
// users of that ledger see. mutex_ is not needed because no bottle state is touched.
void DriftBottleHandlers::setCoins(int coins) {
  ledger_->setBalance(ledger_->defaultAccount(), CoinLedger::Purse::Coins, coins);
}

int DriftBottleHandlers::coins() const {
  // An account without a balance counts as 0 coins.
  return static_cast<int>(ledger_->balance(ledger_->defaultAccount(), CoinLedger::Purse::Coins).value_or(0));
}

foundation::Value DriftBottleHandlers::bottle(int id) const {
  std::lock_guard lock(mutex_);
  const Bottle* found = find(id);
  return found ? detail(*found) : foundation::Value();
}

std::size_t DriftBottleHandlers::seaSize() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(bottles_.begin(), bottles_.end(), [](const Bottle& b) { return b.inSea; }));
}

// Returns nothing when the action may go ahead, else the reply that must be sent instead. At price
// 5 a request without "confirm" gets confirmCode and a text with the 5, and no coins move;
// repeated with confirm=1 it spends 5, or answers kResultCoinsShort when the ledger refuses. A
// price of 0 or less skips both steps.
std::optional<ServerReply> DriftBottleHandlers::charge(const ServerRequest& request, int price, int confirmCode,
                                                       const char* text, const char* title) {
  if (price <= 0) return std::nullopt;
  if (request.param("confirm") != "1") {
    return ServerReply::json({{"result", confirmCode}, {"msg", foundation::format(text, price)}});
  }
  if (!ledger_->spend(ledger_->accountOf(request), CoinLedger::Purse::Coins, price, title)) {
    return ServerReply::json({{"result", kResultCoinsShort}, {"msg", "金币不足"}});
  }
  return std::nullopt;
}

ServerReply DriftBottleHandlers::answerThrow(const ServerRequest& request) {
  const std::string text = request.param("text");
  // Checked before the charge, so an empty text never costs coins.
  if (text.empty()) return bottleRefusal("请输入内容");
  std::lock_guard lock(mutex_);
  // Paying comes before addBottle, so a request that is unconfirmed or short of coins leaves no
  // bottle behind.
  if (auto refusal = charge(request, throwPrice_, kConfirmThrow, kThrowPriceText, "扔瓶子")) return *refusal;
  addBottle(ownUserId_, text, request.param("image"));
  return ServerReply::json({{"result", 1}, {"msg", "成功"}});
}

ServerReply DriftBottleHandlers::answerCatch(const ServerRequest& request) {
  std::lock_guard lock(mutex_);
  // The charge comes before the search, so a confirmed catch is paid for even when the sea has
  // nothing to give.
  if (auto refusal = charge(request, catchPrice_, kConfirmCatch, kCatchPriceText, "捞瓶子")) return *refusal;
  // Takes the earliest added bottle still in the sea and skips the own user's. A bottle thrown
  // back keeps its place and so may be the next one caught.
  auto caught = std::find_if(bottles_.begin(), bottles_.end(),
                             [&](const Bottle& b) { return b.inSea && b.senderId != ownUserId_; });
  // An empty catch is still a success; id 0 marks it.
  if (caught == bottles_.end()) return ServerReply::json({{"result", 1}, {"msg", "成功"}, {"id", 0}});
  // Leaving the sea keeps the bottle from being caught twice, and the catcher set next is what
  // answerReply and answerThrowBack check.
  caught->inSea = false;
  caught->catcherId = ownUserId_;
  const Person sender = person(caught->senderId);
  return ServerReply::json({{"result", 1},
                            {"msg", "成功"},
                            {"id", caught->id},
                            {"sender_id", std::atoi(caught->senderId.c_str())},
                            {"nick_name", sender.nickName},
                            {"head_image", sender.headImage},
                            {"sex", sender.sex},
                            {"birthday", sender.birthday},
                            {"bottle_text", caught->text},
                            {"bottle_image", caught->image},
                            {"bottle_send_time", caught->sentAt}});
}

ServerReply DriftBottleHandlers::answerReply(const ServerRequest& request) {
  std::lock_guard lock(mutex_);
  Bottle* bottle = find(request.param("id"));
  // Only a bottle the own user holds can be answered; one thrown back has lost its catcher and is
  // refused like an unknown id.
  if (!bottle || bottle->catcherId != ownUserId_ || bottle->inSea) return bottleRefusal(kNoBottleText);
  const std::string content = request.param("content");
  if (content.empty()) return bottleRefusal("请输入内容");
  bottle->reply = content;
  bottle->unreadForSender = true;
  return ServerReply::json({{"result", 1}, {"msg", "成功"}});
}

ServerReply DriftBottleHandlers::answerThrowBack(const ServerRequest& request) {
  std::lock_guard lock(mutex_);
  Bottle* bottle = find(request.param("id"));
  if (!bottle || bottle->catcherId != ownUserId_ || bottle->inSea) return bottleRefusal(kNoBottleText);
  // Clearing the catcher ends the own user's hold, so a later reply needs a new catch; the sea
  // flag makes answerCatch find the bottle again.
  bottle->catcherId.clear();
  bottle->inSea = true;
  return ServerReply::json({{"result", 1}, {"msg", "成功"}});
}

ServerReply DriftBottleHandlers::answerList(const ServerRequest& request) {
  // A missing, non-numeric, zero or negative page becomes page 1, which keeps the offset below
  // from going negative.
  const int page = std::max(1, std::atoi(request.param("page").c_str()));
  std::lock_guard lock(mutex_);
  std::vector<const Bottle*> own;
  // Walks backwards so that the latest added bottles come first.
  for (auto it = bottles_.rbegin(); it != bottles_.rend(); ++it) {
    // Own bottles are listed even while still in the sea, but a caught one appears only after the
    // own user has replied to it.
    const bool thrown = it->senderId == ownUserId_ && it->listedForSender;
    const bool answered = it->catcherId == ownUserId_ && !it->reply.empty() && it->listedForCatcher;
    if (thrown || answered) own.push_back(&*it);
  }
  foundation::Value items = foundation::Value::array();
  // Page 1 starts at index 0 and page 2 at kPageSize; a page past the end answers result 1 with
  // empty items.
  const std::size_t first = static_cast<std::size_t>(page - 1) * kPageSize;
  for (std::size_t i = first; i < own.size() && i < first + kPageSize; ++i) items.push_back(row(*own[i]));
  return ServerReply::json({{"result", 1}, {"msg", "成功"}, {"items", std::move(items)}});
}

ServerReply DriftBottleHandlers::answerDetail(const ServerRequest& request) {
  std::lock_guard lock(mutex_);
  Bottle* bottle = find(request.param("id"));
  if (!bottle) return bottleRefusal(kNoBottleText);
  // Opening the detail is what marks an own bottle's reply as read, so its next list row has
  // is_read 1.
  if (bottle->senderId == ownUserId_) bottle->unreadForSender = false;
  foundation::Value reply = detail(*bottle);
  reply["result"] = 1;
  reply["msg"] = "成功";
  return ServerReply::json(reply);
}

ServerReply DriftBottleHandlers::answerDelete(const ServerRequest& request) {
  std::lock_guard lock(mutex_);
  Bottle* bottle = find(request.param("id"));
  if (!bottle) return bottleRefusal(kNoBottleText);
  // Deleting only hides the bottle from the own user's list; it stays in bottles_, so its detail
  // can still be fetched. A bottle the own user neither threw nor caught answers success
  // unchanged.
  if (bottle->senderId == ownUserId_) bottle->listedForSender = false;
  if (bottle->catcherId == ownUserId_) bottle->listedForCatcher = false;
  return ServerReply::json({{"result", 1}, {"msg", "成功"}});
}

// The whole text must be a number: "12" is looked up, while "12a" and "" give null. The pointer
// leads into bottles_, so use it only while holding mutex_.
DriftBottleHandlers::Bottle* DriftBottleHandlers::find(const std::string& id) {
  char* end = nullptr;
  const long number = std::strtol(id.c_str(), &end, 10);
  if (id.empty() || *end != '\0') return nullptr;
  auto found = std::find_if(bottles_.begin(), bottles_.end(), [&](const Bottle& b) { return b.id == number; });
  return found == bottles_.end() ? nullptr : &*found;
}

const DriftBottleHandlers::Bottle* DriftBottleHandlers::find(int id) const {
  auto found = std::find_if(bottles_.begin(), bottles_.end(), [&](const Bottle& b) { return b.id == id; });
  return found == bottles_.end() ? nullptr : &*found;
}

foundation::Value DriftBottleHandlers::detail(const Bottle& bottle) const {
  // A bottle without a catcher goes through person() with an empty id, so its catcher_nick_name is
  // the bare "用户". The result keys are left to answerDetail, as bottle() returns this value as it
  // is.
  const Person sender = person(bottle.senderId);
  const Person catcher = person(bottle.catcherId);
  return foundation::Value{{"id", bottle.id},
                           {"sender_id", bottle.senderId},
                           {"sender_nick_name", sender.nickName},
                           {"sender_head_image", sender.headImage},
                           {"sender_sex", sender.sex},
                           {"sender_birthday", sender.birthday},
                           {"catcher_id", bottle.catcherId},
                           {"catcher_nick_name", catcher.nickName},
                           {"catcher_head_image", catcher.headImage},
                           {"catcher_sex", catcher.sex},
                           {"catcher_birthday", catcher.birthday},
                           {"bottle_text", bottle.text},
                           {"bottle_image", bottle.image},
                           {"bottle_send_time", bottle.sentAt},
                           {"reply_content", bottle.reply}};
}

// An own bottle shows its catcher once answered (else the user), an answered one its thrower.
foundation::Value DriftBottleHandlers::row(const Bottle& bottle) const {
  const bool own = bottle.senderId == ownUserId_;
  const std::string shown = own ? (bottle.catcherId.empty() ? ownUserId_ : bottle.catcherId) : bottle.senderId;
  const Person who = person(shown);
  // sender_id stays the thrower's even when the name and picture are the catcher's. is_read is 0
  // only for an own bottle with an unread reply; a caught bottle always shows 1.
  return foundation::Value{{"id", bottle.id},
                           {"sender_id", std::atoi(bottle.senderId.c_str())},
                           {"nick_name", who.nickName},
                           {"head_image", who.headImage},
                           {"sex", who.sex},
                           {"birthday", who.birthday},
                           {"bottle_text", bottle.text},
                           {"bottle_image", bottle.image},
                           {"bottle_send_time", bottle.sentAt},
                           {"reply_content", bottle.reply},
                           {"is_read", own && bottle.unreadForSender ? 0 : 1}};
}

DriftBottleHandlers::Person DriftBottleHandlers::person(const std::string& userId) const {
  auto found = people_.find(userId);
  return found == people_.end() ? Person{"用户" + userId, "", 1, ""} : found->second;
}

}  // namespace demo
