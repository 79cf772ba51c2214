/*
 * Checks what the facade keeps and reports about the device: the push token, the device id and the
 * device detail. The tests prepare user defaults, call the facade and then read defaults, keychain
 * or service log directly. Calling reloadForTest returns the defaults to their saved state, which
 * tells a saved value from one that was merely set.
 */
#include <gtest/gtest.h>

#include "KRTiPhoneSDK/QVDevice.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/keychain.h"
#include "tests/KRTiPhoneSDK/device_fixture.h"
#include "tests/servicecore/fakes/fake_services.h"

namespace {

using foundation::UserDefaults;
using foundation::Value;
using Reports = DeviceTest;

TEST_F(Reports, APushTokenIsStoredAsLowerCaseHexAndNeverLogged) {
  // Turns the debug lines on. Without them the check that the token is absent from the log would
  // prove nothing.
  foundation::NotificationCenter::defaultCenter().post(kQVSdkLogNotification);
  // An empty token leaves the key unset instead of storing an empty text.
  facade().applicationDidRegisterForRemoteNotificationsWithDeviceToken(nullptr, "");
  EXPECT_TRUE(UserDefaults::standard().object(kApplicationDeviceTokenKey).is_null());

  // Two bytes, 0x01 and 0xab, become four digits; the leading zero of the first must stay.
  facade().applicationDidRegisterForRemoteNotificationsWithDeviceToken(nullptr, "\x01\xab");
  EXPECT_EQ(UserDefaults::standard().stringFor(kApplicationDeviceTokenKey), "01ab");
  UserDefaults::standard().reloadForTest();
  EXPECT_EQ(UserDefaults::standard().stringFor(kApplicationDeviceTokenKey), "01ab") << "saved at once";
  EXPECT_FALSE(h().logs().contains("01ab"));
  EXPECT_FALSE(h().logs().contains("01 ab"));

  // A failed registration leaves the earlier token in place.
  facade().applicationDidFailToRegisterForRemoteNotificationsWithError(nullptr, "no network");
  EXPECT_EQ(UserDefaults::standard().stringFor(kApplicationDeviceTokenKey), "01ab");
}

// The core does not send the token report yet; a report shows in the token the facade saves as
// reported for the user (the case's values are set without saving, so only a report leaves a
// saved one behind).
TEST_F(Reports, TheTokenIsReportedWhenNewOrWhenTheServerAsks) {
  // The server asks with 1, as a number or as text; 0 and a null value do not ask. With no stored
  // token even a 1 leads to no report.
  const struct {
    const char* name;
    const char* stored;
    const char* reported;
    Value apple;
    const char* savedAfter;
  } cases[] = {
      {"no token", "", "", 1, ""},
      {"a new token", "01ab", "", Value(), "01ab"},
      {"a changed token", "01ab", "ffff", 0, "01ab"},
      {"the same token", "01ab", "01ab", 0, ""},
      {"the same token, the server asks", "01ab", "01ab", "1", "01ab"},
  };
  facade().setUsername(kAccount);
  auto& defaults = UserDefaults::standard();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    defaults.removeAll();
    // Saves the emptied state, so the reload below returns to it unless a report saved something
    // since.
    defaults.synchronize();
    defaults.set(kApplicationDeviceTokenKey, c.stored);
    // The reported token is kept per user, under a key that begins with the user name.
    defaults.set("alice-devicetoken", c.reported);
    facade().reportDeviceToken(c.apple);
    defaults.reloadForTest();
    EXPECT_EQ(defaults.stringFor("alice-devicetoken"), c.savedAfter);
  }
}

TEST_F(Reports, TheDeviceIdLastsUntilItIsRemoved) {
  const std::string first = facade().getUUID();
  EXPECT_EQ(first.size(), 15u);
  EXPECT_EQ(first.find('-'), std::string::npos);
  // Drops the facade, so the next call makes a new one that must find the id in the keychain.
  shutDownFacade();
  EXPECT_EQ(facade().getUUID(), first) << "the next launch finds it";
  EXPECT_EQ(services::Keychain::read("halvorin_sdk", "UUID_QVDEVICE"), first);

  // Storing an empty id removes the entry, and the next request for the id makes and keeps a new
  // one.
  facade().storeUUID("");
  EXPECT_FALSE(services::Keychain::read("halvorin_sdk", "UUID_QVDEVICE"));
  const std::string second = facade().getUUID();
  EXPECT_NE(second, first);
  EXPECT_EQ(facade().getUUID(), second);
}

TEST_F(Reports, TheDeviceDetailGoesWithTheAccountAndTheTokenAndItsResultIsRecorded) {
  // The report takes the token from the defaults, so it must be there before the call.
  UserDefaults::standard().set(kApplicationDeviceTokenKey, "01ab");
  facade().reportDeviceDetailInfo();
  EXPECT_TRUE(ServiceLog::contains("file:AsynUploadUserDeviceDetail(marisovela,kvm480,iOS;8.0;" +
                                   QVDevice::getDeviceVersion() + ",01ab,-1,-1)"));
  // The result is written when the answer comes in, after the call has returned.
  EXPECT_TRUE(h().pumpUntil([] { return UserDefaults::standard().integerFor("deviceInfoReport") == 200; }));
}

}  // namespace
