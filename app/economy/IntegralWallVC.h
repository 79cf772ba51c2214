#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/shell/screens/BaseViewController.h"
#include "platform/ui/web_view.h"

// The offer wall: the outside provider's task page, opened for the logged-in user with a
// token that the provider decrypts with the app's secret. The app's account there is the
// remote configuration parameter "IntegralWall" ({"appid", "appSecret"}) while it is a JSON
// object, else the app's settings; the secret is never logged. Main thread only.
class IntegralWallVC : public BaseViewController, public ui::WebViewDelegate {
  FOUNDATION_CLASS(IntegralWallVC)

 public:
  static constexpr const char* kConfigKey = "IntegralWall";
  static constexpr const char* kPagePath = "/wx/ios/lists.html";

  struct Account {
    std::string appId;
    std::string appSecret;
  };

  // The account in force now.
  static Account account();
  // "XXXXXXXXXXXXXXXX", the Base64 of the user id, "&", the Base64 of "ccccddddd".
  static std::string plainText(const std::string& userID);
  // The app id followed by the Base64 of the plain text encrypted with the secret (AES-128-CBC
  // with the app's fixed IV); nothing when the secret is no usable key.
  static std::optional<std::string> offerWallToken(const std::string& userID, const Account& account);
  // The provider's page for the user, the token percent-escaped; nothing without a token.
  static std::optional<std::string> offerWallURL(const std::string& userID, const Account& account);

  void viewDidLoad() override;

  const std::shared_ptr<ui::WebView>& webView() const { return webView_; }

 private:
  std::shared_ptr<ui::WebView> webView_;
};
