#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/net/AppServerApi.h"
#include "demo/appserver/CoinLedger.h"
#include "demo/appserver/LoopbackAppServer.h"
#include "demo/appserver/ScriptedReplies.h"
#include "demo/appserver/ServerExchange.h"
#include "platform/foundation/value.h"

namespace demo {

// The drift-bottle side of the application server, installed on a LoopbackAppServer for one
// logged-in user, with a sea of bottles thrown by others:
// - "/velqo/senddriftingbottle" ("text", optional "image", "confirm") throws the own user's
//   bottle; while a throw costs coins it first asks with 231 (kThrowPriceText) until
//   "confirm" is "1", then takes them from the asking account (its CoinLedger), or answers 212
//   when they do not cover it;
// - "/velqo/catchdriftingbottle" ("confirm") catches the oldest bottle of another user
//   (result 1, "id" 0 when the sea is empty); a paid catch asks with 232 (kCatchPriceText);
// - "/velqo/replydriftingbottle" ("id", "content") answers a caught bottle; the thrower's row
//   is unread until its conversation is opened;
// - "/velqo/throwbackbottle" ("id") puts a caught bottle back into the sea;
// - "/velqo/mydriftingbottlelist" ("page", kPageSize rows a page) lists the own bottles and
//   the ones the user answered, newest first;
// - "/velqo/driftingbottledetail" ("id") answers one bottle's conversation and marks it read;
// - "/velqo/deldriftingbottle" ("id") removes a bottle from the own list.
// Unknown ids get result 0 and kNoBottleText. Tests script or hold the next request of a path
// like the other handlers. Thread-safe.
class DriftBottleHandlers {
 public:
  static constexpr const char* kThrowPath = ::kSendDriftBottlePath;
  static constexpr const char* kCatchPath = ::kCatchDriftBottlePath;
  static constexpr const char* kReplyPath = "/velqo/replydriftingbottle";
  static constexpr const char* kThrowBackPath = "/velqo/throwbackbottle";
  static constexpr const char* kListPath = "/velqo/mydriftingbottlelist";
  static constexpr const char* kDetailPath = "/velqo/driftingbottledetail";
  static constexpr const char* kDeletePath = "/velqo/deldriftingbottle";
  static constexpr const char* kCatchPriceText = "捞一次瓶子需要花费%d金币，确定要捞吗？";
  static constexpr const char* kThrowPriceText = "扔一次瓶子需要花费%d金币，确定要扔吗？";
  static constexpr const char* kNoBottleText = "瓶子不存在";
  static constexpr int kConfirmCatch = 232;
  static constexpr int kConfirmThrow = 231;
  static constexpr int kPageSize = 10;

  // One user the server knows: what a bottle's row and conversation show of them.
  struct Person {
    std::string nickName;
    std::string headImage;
    int sex = 1;
    std::string birthday;
  };

  // Without a ledger to share, keeps one of its own whose default account, the own user, holds
  // no coins.
  static std::shared_ptr<DriftBottleHandlers> install(LoopbackAppServer& server, std::string ownUserId,
                                                      std::shared_ptr<CoinLedger> ledger = nullptr);

  void addPerson(const std::string& userId, Person person);
  // A bottle of that user in the sea; its id.
  int throwIntoSea(const std::string& senderId, const std::string& text, const std::string& image = {});
  // A bottle of the own user that `catcherId` caught and answered with `reply` ("" none yet).
  int addOwnBottle(const std::string& text, const std::string& catcherId, const std::string& reply);
  // Prices of a catch and a throw (0: free, no confirmation) and the default account's coins.
  void setPrices(int catchPrice, int throwPrice);
  void setCoins(int coins);
  int coins() const;
  // The bottle record as the detail path answers it; null for an unknown id.
  foundation::Value bottle(int id) const;
  // How many bottles are in the sea.
  std::size_t seaSize() const;

  void scriptNext(const std::string& path, ServerReply reply) { script_.scriptNext(path, std::move(reply)); }
  std::shared_ptr<HeldRequest> holdNext(const std::string& path) { return script_.holdNext(path); }

 private:
  struct Bottle {
    int id = 0;
    std::string senderId;
    std::string catcherId;
    std::string text;
    std::string image;
    std::string reply;
    std::string sentAt;
    bool inSea = false;
    bool unreadForSender = false;
    bool listedForSender = true;
    bool listedForCatcher = true;
  };
  using Answer = ServerReply (DriftBottleHandlers::*)(const ServerRequest&);
  static void on(const std::shared_ptr<DriftBottleHandlers>& handlers, LoopbackAppServer& server, const char* path,
                 Answer answer);

  ServerReply answerThrow(const ServerRequest& request);
  ServerReply answerCatch(const ServerRequest& request);
  ServerReply answerReply(const ServerRequest& request);
  ServerReply answerThrowBack(const ServerRequest& request);
  ServerReply answerList(const ServerRequest& request);
  ServerReply answerDetail(const ServerRequest& request);
  ServerReply answerDelete(const ServerRequest& request);

  // A new bottle in the sea; the mutex is held.
  Bottle& addBottle(const std::string& senderId, const std::string& text, const std::string& image);
  // Takes the price, or the refusal to send back; the mutex is held.
  std::optional<ServerReply> charge(const ServerRequest& request, int price, int confirmCode, const char* text,
                                    const char* title);
  Bottle* find(const std::string& id);
  const Bottle* find(int id) const;
  foundation::Value detail(const Bottle& bottle) const;
  foundation::Value row(const Bottle& bottle) const;
  Person person(const std::string& userId) const;

  std::string ownUserId_;
  mutable std::mutex mutex_;
  std::map<std::string, Person> people_;
  std::vector<Bottle> bottles_;
  int nextId_ = 1;
  int catchPrice_ = 0;
  int throwPrice_ = 0;
  std::shared_ptr<CoinLedger> ledger_;
  ScriptedReplies script_;
};

}  // namespace demo
