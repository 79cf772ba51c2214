#include "app/shell/AppSettings.h"

#include <algorithm>

#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/foundation/shared.h"

namespace {

using foundation::Value;

constexpr const char* kResourceName = "AppSettings";

// The application server scrambles with these same values; change them only together.
ScramblerSettings defaultScrambler() {
  ScramblerSettings scrambler;
  scrambler.filler = 'M';
  // Small inner indexes let every non-empty text through: its first Base64 text has four
  // characters at least.
  scrambler.innerInsertions = {1, 3, 5};
  scrambler.outerInsertions = {7, 19, 40};
  scrambler.innerPrefix = "Jk7QzR2vXp9LmW4sTb6NcY1hGf8DuE3";
  scrambler.outerPrefix = "Pq5WnZ8xCa2K";
  // Below the shortest middle text (38 characters) and the shortest scrambled text (67), so
  // that every scrambled text goes through both layers, and above the plain JSON answers
  // the server sends unscrambled.
  scrambler.innerMinimumLength = 36;
  scrambler.outerMinimumLength = 60;
  return scrambler;
}

std::optional<std::size_t> count(const Value& value) {
  // Unsigned integers count as integers too; one past the signed range is no sensible count.
  if (!value.is_number_integer() || foundation::longLongValue(value) < 0) return std::nullopt;
  return static_cast<std::size_t>(foundation::longLongValue(value));
}

// Reads the keys that are present; false when one of them has the wrong kind.
bool readCount(const Value& group, const char* key, std::size_t& into) {
  const Value& value = foundation::get(group, key);
  if (value.is_null()) return true;
  const auto read = count(value);
  if (read) into = *read;
  return read.has_value();
}

bool readInsertions(const Value& group, const char* key, std::array<std::size_t, 3>& into) {
  const Value& value = foundation::get(group, key);
  if (value.is_null()) return true;
  if (!value.is_array() || value.size() != into.size()) return false;
  for (std::size_t i = 0; i < into.size(); ++i) {
    const auto read = count(value[i]);
    if (!read) return false;
    into[i] = *read;
  }
  return true;
}

bool readText(const Value& group, const char* key, std::string& into) {
  const Value& value = foundation::get(group, key);
  if (value.is_null()) return true;
  if (!value.is_string()) return false;
  into = value.get<std::string>();
  return true;
}

void overrideScrambler(const Value& group, ScramblerSettings& scrambler) {
  if (group.is_null()) return;
  ScramblerSettings read = scrambler;
  std::string filler(1, read.filler);
  const bool wellTyped = group.is_object() && readText(group, "Filler", filler) && filler.size() == 1 &&
                         readInsertions(group, "InnerInsertions", read.innerInsertions) &&
                         readInsertions(group, "OuterInsertions", read.outerInsertions) &&
                         readText(group, "InnerPrefix", read.innerPrefix) &&
                         readText(group, "OuterPrefix", read.outerPrefix) &&
                         readCount(group, "InnerMinimumLength", read.innerMinimumLength) &&
                         readCount(group, "OuterMinimumLength", read.outerMinimumLength);
  if (wellTyped) read.filler = filler.front();
  if (!wellTyped || !read.isUsable()) {
    foundation::log("AppSettings: the Scrambler overrides are not usable; the built-in values stay");
    return;
  }
  scrambler = std::move(read);
}

bool isFixedIV(std::string_view iv) {
  return iv.size() == 16 && std::all_of(iv.begin(), iv.end(), [](char c) { return c >= ' ' && c < 0x7f; });
}

void overrideAes128(const Value& group, std::string& fixedIV) {
  if (group.is_null()) return;
  std::string read = fixedIV;
  if (!group.is_object() || !readText(group, "FixedIV", read) || !isFixedIV(read)) {
    foundation::log("AppSettings: the AES128 overrides are not usable; the built-in values stay");
    return;
  }
  fixedIV = std::move(read);
}

// Placeholders: a deployment puts its own accounts into the bundle's AppSettings.plist.
AppSettings::Services defaultServices() {
  AppSettings::Services services;
  services.appKey = "000000000000000000000000";
  services.weChatAppId = "wx0000000000000000";
  services.weChatAppSecret = "00000000000000000000000000000000";
  services.qqAppId = "0000000000";
  services.qqAppKey = "0000000000000000";
  services.shareRedirectURL = "http://127.0.0.1/share";
  services.appStoreId = "0000000000";
  services.guideWebHost = "http://127.0.0.1/guide/";
  services.assistantAccount = "8000000000000001";
  services.weChatApiHost = "https://api.weixin.qq.com/";
  services.shareWebHost = "http://127.0.0.1";
  return services;
}

bool isAppKey(std::string_view key) {
  return key.size() == 24 &&
         std::all_of(key.begin(), key.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void overrideServices(const Value& group, AppSettings::Services& services) {
  if (group.is_null()) return;
  AppSettings::Services read = services;
  const bool wellTyped = group.is_object() && readText(group, "AppKey", read.appKey) &&
                         readText(group, "WeChatAppId", read.weChatAppId) &&
                         readText(group, "WeChatAppSecret", read.weChatAppSecret) &&
                         readText(group, "QQAppId", read.qqAppId) && readText(group, "QQAppKey", read.qqAppKey) &&
                         readText(group, "ShareRedirectURL", read.shareRedirectURL) &&
                         readText(group, "AppStoreId", read.appStoreId) &&
                         readText(group, "GuideWebHost", read.guideWebHost) &&
                         readText(group, "AssistantAccount", read.assistantAccount) &&
                         readText(group, "WeChatApiHost", read.weChatApiHost) &&
                         readText(group, "ShareWebHost", read.shareWebHost);
  if (!wellTyped || !isAppKey(read.appKey)) {
    foundation::log("AppSettings: the Services overrides are not usable; the built-in values stay");
    return;
  }
  services = std::move(read);
}

// The loopback application server of the app's run command and tests listens here; a
// deployment puts its own hosts and salt into the bundle's AppSettings.plist.
AppSettings::AppServer defaultAppServer() {
  AppSettings::AppServer server;
  server.hosts = {"http://127.0.0.1:18081/", "http://127.0.0.1:18082/", "http://127.0.0.1:18083/",
                  "http://127.0.0.1:18084/"};
  server.checksumSalt = std::string(AppSettings::AppServer::kChecksumSaltLength, '0');
  return server;
}

bool readHosts(const Value& group, std::array<std::string, AppSettings::AppServer::kHostCount>& into) {
  const Value& value = foundation::get(group, "Hosts");
  if (value.is_null()) return true;
  if (!value.is_array() || value.size() != into.size()) return false;
  for (std::size_t i = 0; i < into.size(); ++i) {
    if (!value[i].is_string()) return false;
    std::string host = value[i].get<std::string>();
    if (host.empty() || host.back() != '/') return false;
    into[i] = std::move(host);
  }
  return true;
}

void overrideAppServer(const Value& group, AppSettings::AppServer& server) {
  if (group.is_null()) return;
  AppSettings::AppServer read = server;
  const bool wellTyped =
      group.is_object() && readHosts(group, read.hosts) && readText(group, "ChecksumSalt", read.checksumSalt);
  if (!wellTyped || read.checksumSalt.size() != AppSettings::AppServer::kChecksumSaltLength) {
    foundation::log("AppSettings: the AppServer overrides are not usable; the built-in values stay");
    return;
  }
  server = std::move(read);
}

AppSettings::OfferWall defaultOfferWall() {
  AppSettings::OfferWall wall;
  wall.host = "http://127.0.0.1";
  wall.appId = "e5c1d7f3b9a2c4e6";
  wall.appSecret = "f6d2e8a4c0b3d5f7";
  return wall;
}

void overrideOfferWall(const Value& group, AppSettings::OfferWall& wall) {
  if (group.is_null()) return;
  AppSettings::OfferWall read = wall;
  const bool wellTyped = group.is_object() && readText(group, "Host", read.host) &&
                         readText(group, "AppId", read.appId) && readText(group, "AppSecret", read.appSecret);
  if (!wellTyped) {
    foundation::log("AppSettings: the OfferWall overrides are not usable; the built-in values stay");
    return;
  }
  wall = std::move(read);
}

}  // namespace

AppSettings AppSettings::defaults() {
  AppSettings settings;
  settings.scrambler = defaultScrambler();
  settings.aes128FixedIV = "q7Lr2Xc9Vn4Tz1Hs";
  settings.services = defaultServices();
  settings.appServer = defaultAppServer();
  settings.offerWall = defaultOfferWall();
  return settings;
}

AppSettings AppSettings::overriddenBy(const Value& overrides) {
  AppSettings settings = defaults();
  overrideScrambler(foundation::get(overrides, "Scrambler"), settings.scrambler);
  overrideAes128(foundation::get(overrides, "AES128"), settings.aes128FixedIV);
  overrideServices(foundation::get(overrides, "Services"), settings.services);
  overrideAppServer(foundation::get(overrides, "AppServer"), settings.appServer);
  overrideOfferWall(foundation::get(overrides, "OfferWall"), settings.offerWall);
  return settings;
}

std::shared_ptr<const AppSettings> AppSettings::current() {
  return foundation::Shared<AppSettings>::instance([] {
    return std::make_shared<AppSettings>(overriddenBy(foundation::Bundle::main().plistResource(kResourceName)));
  });
}

void AppSettings::setCurrent(AppSettings settings) {
  foundation::Shared<AppSettings>::reset(std::make_shared<AppSettings>(std::move(settings)));
}
