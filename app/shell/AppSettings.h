#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/shell/net/BodyScrambler.h"
#include "platform/foundation/value.h"
#include "platform/net/http_client.h"

// The app's built-in keys, IVs and salts, in one place. The defaults are in AppSettings.cpp;
// the resource "AppSettings.plist" of the main bundle overrides them group by group, and tests
// or the app entry may replace them whole. A group whose overrides are not usable keeps its
// defaults (the log names the group, never a value). Thread-safe: readers hold their own
// reference to the settings they got.
//
// AppSettings.plist:
//   Scrambler  dict: Filler (string of one character), InnerInsertions and OuterInsertions
//              (arrays of three integers), InnerPrefix, OuterPrefix (strings),
//              InnerMinimumLength, OuterMinimumLength (integers)
//   AES128     dict: FixedIV (string of 16 ASCII characters)
//   Services   dict: AppKey (24 lower-case hexadecimal digits), WeChatAppId, WeChatAppSecret,
//              QQAppId, QQAppKey, ShareRedirectURL, AppStoreId, GuideWebHost,
//              AssistantAccount, WeChatApiHost, ShareWebHost (strings)
//   OfferWall  dict: Host, AppId, AppSecret (strings)
//   AppServer  dict: Hosts (array of four base addresses, each ending in "/"), ChecksumSalt
//              (string of 19 characters)
//
// The outside services' ids, keys and secrets are deployment values: the defaults are
// placeholders, and nothing here ever writes them to the log.
struct AppSettings {
  // The app's accounts with the outside services.
  struct Services {
    // One key shared by the push, analytics, feedback, remote configuration, share and
    // update-check services.
    std::string appKey;
    std::string weChatAppId;
    std::string weChatAppSecret;
    std::string qqAppId;
    std::string qqAppKey;
    // Where the share service sends the user back after a share or login.
    std::string shareRedirectURL;
    // The app's page in the store is ".../app/id" followed by this.
    std::string appStoreId;
    // The web host of the newcomer guide pages, ending in "/".
    std::string guideWebHost;
    // The communication account of the system assistant (16 digits), used while the remote
    // configuration names none.
    std::string assistantAccount;
    // The base address of WeChat's public API (the user-information query), ending in "/".
    std::string weChatApiHost;
    // The web host of the app's share pages ("/share", "/mastershare"), without a final "/".
    std::string shareWebHost;
  };

  // The offer-wall provider: its page's host (without a final "/") and the app's account there.
  // The remote configuration parameter "IntegralWall" may name another account.
  struct OfferWall {
    std::string host;
    std::string appId;
    // The AES key of the user's token on the offer wall.
    std::string appSecret;
  };

  // The application server.
  struct AppServer {
    static constexpr std::size_t kHostCount = 4;
    static constexpr std::size_t kChecksumSaltLength = 19;

    // Base addresses ending in "/", by role (NetWorkConnect chooses by path): every other path
    // and all uploads; online-state reports; per-minute call reports; other users' profiles,
    // albums and guard lists.
    std::array<std::string, kHostCount> hosts;
    // Put before the parameters of a request checksum.
    std::string checksumSalt;
    // Seconds a request may stand still before it fails: the HTTP client's default. Only code
    // changes it (tests shorten it); the resource does not.
    double requestTimeout = net::HttpClient::kDefaultTimeout;
  };

  // Request and reply body scrambling, shared with the application server.
  ScramblerSettings scrambler;
  // The IV of AES128's one-argument operations, shared with the offer-wall provider.
  std::string aes128FixedIV;
  Services services;
  AppServer appServer;
  OfferWall offerWall;

  static AppSettings defaults();
  // The defaults with the overrides of a settings dictionary (the plist's form) applied.
  static AppSettings overriddenBy(const foundation::Value& overrides);

  // The settings in force: made on first use from the defaults and the main bundle's
  // "AppSettings.plist", kept until replaced or until resetShared().
  static std::shared_ptr<const AppSettings> current();
  // Replaces the settings in force for the rest of the process.
  static void setCurrent(AppSettings settings);
};
