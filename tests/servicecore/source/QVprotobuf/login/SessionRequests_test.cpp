#include "servicecore/source/QVprotobuf/login/SessionRequests.h"

#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

TEST(Logout, BeforeAnySavedLoginSendsAnEmptyIdentifier) {
  LogoutInner record;
  fillLogout(record, "");
  EXPECT_EQ(frameHex(record), "02 0a 00");
  LogoutInner fromNull;
  fillLogout(fromNull, nullptr);
  EXPECT_EQ(frameHex(fromNull), "02 0a 00");
}

TEST(Logout, CarriesAtMostNineteenCharacters) {
  LogoutInner record;
  fillLogout(record, "0123456789abcdefghijklmno");  // 25
  EXPECT_EQ(record.imei(), "0123456789abcdefghi");
}

TEST(AppleDeviceToken, SixtyFourHexDigitsFrameToSixtySevenBytes) {
  const std::string token(64, 'a');
  AppleDeviceTokenInner record;
  ASSERT_EQ(fillAppleDeviceToken(record, token.c_str()), 0);
  EXPECT_EQ(frameHex(record), "42 0a 40 " + hex(token));
}

TEST(AppleDeviceToken, EmptyTokenIsRefused) {
  AppleDeviceTokenInner record;
  EXPECT_EQ(fillAppleDeviceToken(record, ""), kArgumentMissing);
  EXPECT_EQ(fillAppleDeviceToken(record, nullptr), kArgumentMissing);
  EXPECT_FALSE(record.has_devicetoken());
}

}  // namespace
