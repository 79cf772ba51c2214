/*
 * Checks how a QVError gets its code and its description. The fixture tests look codes up with the
 * table in the SDK bundle and without it; the last test wraps a network error, which needs no
 * table.
 */
#include "KRTiPhoneSDK/QVError.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/net/http_error.h"
#include "tests/KRTiPhoneSDK/device_fixture.h"

namespace {

using Errors = DeviceTest;

TEST_F(Errors, CodesTakeTheirDescriptionsFromTheSdkTable) {
  const struct {
    int64_t code;
    // The code the error ends up with. It differs from the given one for 175000, which becomes 0.
    int64_t kept;
    const char* description;
  } cases[] = {
      {200, 200, "成功"},
      {175000, 0, "成功"},  // a call that ended normally: the entry under "0"
      {171003, 171003, "SDK未初始化"},
      {175004, 175004, "账号已在其他设备登录"},
      {123456, 123456, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const QVError error = QVError::errorWithCode(c.code);
    EXPECT_EQ(error.errorCode(), c.kept);
    EXPECT_EQ(error.errorDescription(), c.description);
  }
}

TEST_F(Errors, WithoutTheTableOnlySuccessHasADescription) {
  // Success keeps its text without the table, so that text does not depend on it. 175000 still
  // becomes 0 but has no description.
  std::filesystem::remove(sdkBundle() + "/ErrorDescription.plist");
  EXPECT_EQ(QVError::errorWithCode(200).errorDescription(), "成功");
  EXPECT_EQ(QVError::errorWithCode(171003).errorDescription(), "");
  EXPECT_EQ(QVError::errorWithCode(175000), QVError(0, ""));
}

TEST(Error, ASystemErrorKeepsItsCodeAndText) {
  const QVError error = QVError::errorWithNSError(net::Error::notJson());
  EXPECT_EQ(error.errorCode(), net::kErrorNotJson);
  // The text is taken from the network error itself, not looked up.
  EXPECT_EQ(error.errorDescription(), net::Error::notJson().description);
}

}  // namespace
