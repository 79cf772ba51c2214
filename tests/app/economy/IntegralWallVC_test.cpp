/*
 * Checks how the offer wall page is addressed: a plain text built from the user id is encrypted,
 * put behind the app id as a token and escaped into the provider's URL. The account used for it
 * comes from remote configuration, with the built-in settings as fallback. Since the IV is a
 * setting, tests fix it first and can then compare whole tokens.
 */
#include "app/economy/IntegralWallVC.h"

#include <gtest/gtest.h>

#include "app/shell/AppSettings.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/crypto.h"
#include "platform/services/remote_config.h"
#include "tests/app/shell/economy_fixture.h"

namespace {

class OfferWall : public EconomyScreens {
 protected:
  // The settings with a chosen IV, so that the token is known byte for byte.
  static void chooseIV(const std::string& iv) {
    // Starts from the defaults and replaces the current settings, so changes made earlier are
    // lost. Other settings must be changed after this call.
    AppSettings settings = AppSettings::defaults();
    settings.aes128FixedIV = iv;
    AppSettings::setCurrent(settings);
  }
};

TEST_F(OfferWall, ThePlainTextCarriesTheUserIdInBase64) {
  // The text is sixteen filler characters, the base64 of the id, an ampersand and a fixed tail. An
  // empty id simply leaves its place empty.
  EXPECT_EQ(IntegralWallVC::plainText("500"), "XXXXXXXXXXXXXXXXNTAw&Y2NjY2RkZGRk");
  EXPECT_EQ(IntegralWallVC::plainText("10086"), "XXXXXXXXXXXXXXXXMTAwODY=&Y2NjY2RkZGRk");
  EXPECT_EQ(IntegralWallVC::plainText(""), "XXXXXXXXXXXXXXXX&Y2NjY2RkZGRk");
}

TEST_F(OfferWall, TheTokenIsTheAppIdAndTheEncryptedPlainText) {
  // Ciphertexts made with the openssl command line from the same key, IV and plain text.
  const struct {
    const char* iv;
    const char* userID;
    IntegralWallVC::Account account;
    const char* token;
  } cases[] = {
      {"0123456789abcdef", "500", {"e5c1d7f3b9a2c4e6", "f6d2e8a4c0b3d5f7"},
       "e5c1d7f3b9a2c4e6pa9zae/0vsbzuj3NxMYGQmxLlKf+HVChCae7020ylp1Z8YbbOH5QlRfIY1NSjBF2"},
      {"0123456789abcdef", "10086", {"e5c1d7f3b9a2c4e6", "f6d2e8a4c0b3d5f7"},
       "e5c1d7f3b9a2c4e6pa9zae/0vsbzuj3NxMYGQmZTzvKLEPOSfJllPKvcZ3i0jpyejK0BAq/psbIHWZ9d"},
      // A short secret is zero-filled to 16 bytes.
      {"q7Lr2Xc9Vn4Tz1Hs", "42", {"app", "short"}, "appMOW4pKncLh1yUgxMHr0QFQLe2lTby2klN06Zw/0PS02hTk5J2Duuee9jKtye5Kgf"},
  };
  // The first two tokens share their start: key and IV are the same and the filler takes up the
  // first 16-byte block, so they differ only from the id onwards.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userID);
    chooseIV(c.iv);
    EXPECT_EQ(IntegralWallVC::offerWallToken(c.userID, c.account), c.token);
    // The app id stands unencrypted in front and has to be cut off before the rest can be decoded
    // and decrypted back to the plain text.
    const std::string cipher =
        *foundation::base64::decode(std::string(c.token).substr(c.account.appId.size()));
    EXPECT_EQ(foundation::crypto::aes128CbcDecrypt(cipher, c.account.appSecret, c.iv),
              IntegralWallVC::plainText(c.userID));
  }
}

TEST_F(OfferWall, ASecretLongerThanAKeyGivesNoToken) {
  // The secret has 17 characters, one more than an AES-128 key holds. It is not cut to fit: there
  // is no token, and therefore no URL either.
  EXPECT_EQ(IntegralWallVC::offerWallToken("500", {"app", "0123456789abcdef0"}), std::nullopt);
  EXPECT_EQ(IntegralWallVC::offerWallURL("500", {"app", "0123456789abcdef0"}), std::nullopt);
}

TEST_F(OfferWall, TheAccountComesFromTheConfigurationWhileItIsAnObject) {
  const auto& built = AppSettings::current()->offerWall;
  // An array is valid JSON but not an object, so it counts as no configuration. Inside an object
  // each field falls back by itself: wall-8 keeps the built-in secret.
  const struct {
    const char* config;
    std::string appId;
    std::string appSecret;
  } cases[] = {
      {"", built.appId, built.appSecret},
      {"not json", built.appId, built.appSecret},
      {"[1,2]", built.appId, built.appSecret},
      {R"({"appid":"wall-7","appSecret":"s3cr3t"})", "wall-7", "s3cr3t"},
      {R"({"appid":"wall-8"})", "wall-8", built.appSecret},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    services::RemoteConfig::shared().set(IntegralWallVC::kConfigKey, c.config);
    const auto account = IntegralWallVC::account();
    EXPECT_EQ(account.appId, c.appId);
    EXPECT_EQ(account.appSecret, c.appSecret);
  }
}

TEST_F(OfferWall, OpeningLoadsTheProviderPageWithTheEscapedToken) {
  logIn();
  chooseIV("0123456789abcdef");
  // Copies the current settings, not the defaults, so that the IV chosen just above is kept.
  AppSettings settings = *AppSettings::current();
  settings.offerWall.host = "https://wall.example.com";
  AppSettings::setCurrent(settings);
  auto screen = open(foundation::make<IntegralWallVC>());
  EXPECT_TRUE(h.exists(testkit::byText("赚取金币")));
  ASSERT_TRUE(screen->webView());
  const auto& loads = screen->webView()->requestedURLs();
  ASSERT_EQ(loads.size(), 1u);
  // In the query the token's slash becomes %2F and its plus %2B; a bare plus could be read as a
  // space and spoil the ciphertext.
  EXPECT_EQ(loads[0],
            "https://wall.example.com/wx/ios/lists.html?mt=1&ht=1&r=e5c1d7f3b9a2c4e6"
            "pa9zae%2F0vsbzuj3NxMYGQmxLlKf%2BHVChCae7020ylp1Z8YbbOH5QlRfIY1NSjBF2");
  for (const auto& line : h.logs().lines()) EXPECT_EQ(line.find(settings.offerWall.appSecret), std::string::npos);
}

}  // namespace
