/*
 * Opens a provider's web page with a token that identifies the user. The steps feed one another:
 * account() picks the id and secret, plainText() wraps the user id, offerWallToken() encrypts it,
 * and offerWallURL() puts the result into the page address. A failed encryption passes up as an
 * empty optional, and viewDidLoad() then loads nothing.
 */
#include "app/economy/IntegralWallVC.h"

#include "app/shell/AppGeneral.h"
#include "app/shell/AppSettings.h"
#include "app/shell/net/Data+AES128.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/format.h"
#include "platform/net/form_encoding.h"
#include "platform/services/remote_config.h"

namespace {

// A text member of the configured account; the settings' value when it is missing or no text.
std::string offerWallText(const foundation::Value& config, const char* key, const std::string& fallback) {
  const foundation::Value& value = foundation::get(config, key);
  return value.is_string() ? value.get<std::string>() : fallback;
}

}  // namespace

IntegralWallVC::Account IntegralWallVC::account() {
  const auto& built = AppSettings::current()->offerWall;
  Account chosen{built.appId, built.appSecret};
  const auto config = AppGeneral::dictionaryWithJsonString(services::RemoteConfig::shared().value(kConfigKey));
  if (config && config->is_object()) {
    // Each member falls back by itself: a configuration with only "appid" is used with the
    // built-in secret. An empty string still counts as text and replaces the built-in value.
    chosen.appId = offerWallText(*config, "appid", chosen.appId);
    chosen.appSecret = offerWallText(*config, "appSecret", chosen.appSecret);
  }
  return chosen;
}

std::string IntegralWallVC::plainText(const std::string& userID) {
  // The user id "42" becomes "NDI=", so the text is 16 + 4 + 1 + 12 = 33 characters long. Base64
  // never contains "&", so the separator cannot be mistaken for part of either value.
  return std::string(16, 'X') + foundation::base64::encode(userID) + "&" + foundation::base64::encode("ccccddddd");
}

std::optional<std::string> IntegralWallVC::offerWallToken(const std::string& userID, const Account& account) {
  const auto cipher = AES128::AES128EncryptWithKey(plainText(userID), account.appSecret);
  if (!cipher) return std::nullopt;
  return account.appId + foundation::base64::encode(*cipher);
}

std::optional<std::string> IntegralWallVC::offerWallURL(const std::string& userID, const Account& account) {
  const auto token = offerWallToken(userID, account);
  if (!token) return std::nullopt;
  // Base64 may contain "+", "/" and "=", and an unescaped "+" in a form value is read as a space,
  // which would spoil the token.
  return AppSettings::current()->offerWall.host + kPagePath + "?mt=1&ht=1&r=" + net::escapeFormValue(*token);
}

void IntegralWallVC::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavStaus(1, "赚取金币", true);
  webView_ = foundation::make<ui::WebView>(view()->bounds());
  webView_->setDelegate(weakSelf<IntegralWallVC>());
  view()->addSubview(webView_);
  const auto url = offerWallURL(UserModel::sharedInstance()->userID(), account());
  if (!url) {
    // Without a usable key the provider could not read the token: open nothing.
    foundation::log("offer wall: the configured secret is no AES-128 key; the page stays empty");
    return;
  }
  webView_->loadRequest(*url);
}
