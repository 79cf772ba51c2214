#pragma once

#include <memory>
#include <string>

#include "app/shell/BodyScrambler.h"
#include "platform/foundation/value.h"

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
//              QQAppId, QQAppKey, ShareRedirectURL, AppStoreId, GuideWebHost (strings)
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
  };

  // Request and reply body scrambling, shared with the application server.
  ScramblerSettings scrambler;
  // The IV of AES128's one-argument operations, shared with the offer-wall provider.
  std::string aes128FixedIV;
  Services services;

  static AppSettings defaults();
  // The defaults with the overrides of a settings dictionary (the plist's form) applied.
  static AppSettings overriddenBy(const foundation::Value& overrides);

  // The settings in force: made on first use from the defaults and the main bundle's
  // "AppSettings.plist", kept until replaced or until resetShared().
  static std::shared_ptr<const AppSettings> current();
  // Replaces the settings in force for the rest of the process.
  static void setCurrent(AppSettings settings);
};
