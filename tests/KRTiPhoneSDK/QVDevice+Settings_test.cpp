/*
 * Checks the switches and settings of the facade: logging, background and foreground, company
 * account, service addresses, sandbox, resource lookup and the overriding of default settings. The
 * fixture tests act on the facade and then read the effect further down, in the core's globals,
 * its trace, the service log or the files written. The DeviceSettings tests need no facade, since
 * they compare the result of overriddenBy with the defaults.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVDeviceSettings.h"
#include "platform/foundation/files.h"
#include "platform/foundation/notification_center.h"
#include "platform/net/reachability.h"
#include "platform/ui/application.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_globals.h"
#include "servicecore/source/servicecore_link.h"
#include "servicecore/source/servicecore_trace.h"
#include "tests/KRTiPhoneSDK/device_fixture.h"
#include "tests/servicecore/fakes/fake_services.h"

namespace {

using foundation::Value;
using Settings = DeviceTest;

TEST_F(Settings, DebugLinesStartWithTheirNotification) {
  // A line printed before the notification is dropped, not held back until logging starts.
  facade().printDebugLog("before");
  foundation::NotificationCenter::defaultCenter().post(kQVSdkLogNotification);
  facade().printDebugLog("after");
  EXPECT_FALSE(h().logs().contains("before"));
  EXPECT_TRUE(h().logs().contains("QVDeviceSDK LOG:after"));
}

TEST_F(Settings, TheDetailNotificationWritesTheCoresTraceIntoTheDocuments) {
  // Creates the facade, which has to exist before the notification is posted in order to hear it.
  facade();
  foundation::NotificationCenter::defaultCenter().post(kQVDetailSdkLogNotification);
  EXPECT_TRUE(qv_trace_enabled());
  EXPECT_EQ(qv_trace_level(), 1);
  EXPECT_EQ(qv_trace_file_path(), foundation::files::documentsDir() + "/sdk2016_v5.2.0r.log");
  EXPECT_TRUE(foundation::files::exists(qv_trace_file_path()));
}

TEST_F(Settings, TheBackgroundLetsTheLinkGoAndTheForegroundBringsItBackOnTheCurrentNetwork) {
  logInThroughCore();
  h().enterBackground();
  EXPECT_TRUE(facade().isAppBackgound());
  // Read from the core's own flag, so the switch is seen to reach the core and not just the
  // facade.
  EXPECT_FALSE(linkEnabled.load());
  EXPECT_TRUE(h().logs().contains("getRecordingStatus=0"));

  // The network changes while the application is in the background; the foreground has to pick up
  // the new one.
  net::Reachability::simulateStatus(net::ReachabilityStatus::ViaWiFi);
  ui::Application::shared().enterForeground();
  h().runUntilIdle();
  EXPECT_FALSE(facade().isAppBackgound());
  EXPECT_EQ(facade().curNetWorkType(), kQVNetworkWifi);
  // The facade's Wi-Fi value arrives in the core as 1.
  EXPECT_EQ(g_NetworkType.load(), 1);
  EXPECT_TRUE(linkEnabled.load());
}

TEST_F(Settings, ThePrivateCloudNeedsBothTextsAndAlwaysSwitchesTheServerFileDownloadOff) {
  facade();
  // Switched on first, so that finding it off below shows the effect of the call and not a
  // default.
  KRTClient::setServerFileDns(true, "127.0.0.1", 8080);
  // With one text empty the company account stays as it was, in the facade and in the core, yet
  // the file download is switched off all the same.
  facade().setPrivateCloudCompanyId("corp", "");
  EXPECT_EQ(facade().companyId(), "marisovela");
  EXPECT_EQ(qvcore_company_account().password, "kvm480");
  EXPECT_FALSE(KRTClient::core()->m_serverFileEnabled);

  facade().setPrivateCloudCompanyId("corp", "secret");
  EXPECT_EQ(facade().companyId(), "corp");
  EXPECT_EQ(facade().companyPwd(), "secret");
  EXPECT_EQ(qvcore_company_account().id, "corp");
  EXPECT_EQ(qvcore_company_account().password, "secret");
}

TEST_F(Settings, AFixedServiceAddressGoesWithOneOfTheAccessServers) {
  facade();
  // Drops what start-up logged, so the file server address found below belongs to this call.
  ServiceLog::clear();
  facade().setServiceIp("127.0.0.5", 9000, "1.0");
  // The connector takes the fixed address and port, while the file server is given an access
  // server's address with port 8090.
  EXPECT_EQ(connector(), "127.0.0.5:9000");
  EXPECT_TRUE(ServiceLog::contains("file:SetFileServerAddr(127.0.0.1,8090)"));
}

TEST_F(Settings, TheSandboxNeedsItsServerFile) {
  facade();
  // Without the sandbox file the switch returns an error and the facade stays in the normal
  // environment.
  EXPECT_EQ(facade().SwitchServerEvn(true), kQVErrorServerFileMissing);
  EXPECT_FALSE(facade().isSandbox());

  // The file names port 4321, which is then the one the connector must hold.
  foundation::files::writeAtomic(sdkBundle() + "/ServerAddr_SandBox.xml", serverFile("127.0.0.1", 4321));
  EXPECT_EQ(facade().SwitchServerEvn(true), 0);
  EXPECT_TRUE(facade().isSandbox());
  EXPECT_EQ(connector(), "127.0.0.1:4321");
  // The sandbox has its own copy beside config.data, so the two environments do not overwrite each
  // other's addresses.
  EXPECT_TRUE(foundation::files::exists(foundation::files::cachesDir() + "/config_sandbox.data"));

  EXPECT_EQ(facade().SwitchServerEvn(false), 0);
  EXPECT_FALSE(facade().isSandbox());
  // Switching back restores the address of the loopback service, as it was before the sandbox.
  EXPECT_EQ(connector(), std::string(service_->host()) + ":" + std::to_string(service_->port()));
}

TEST_F(Settings, ResourcesAreFoundInTheSdkBundle) {
  EXPECT_EQ(QVDevice::getResourceBundlePath("ErrorDescription.plist"), sdkBundle() + "/ErrorDescription.plist");
  // An empty name gives an empty path, not the path of the bundle itself.
  EXPECT_EQ(QVDevice::getResourceBundlePath(""), "");
  std::filesystem::remove_all(sdkBundle());
  // With the bundle gone the same name gives an empty path, so a caller can tell that there is no
  // resource.
  EXPECT_EQ(QVDevice::getResourceBundlePath("ErrorDescription.plist"), "");
  EXPECT_EQ(facade().getLIBVersion(), "4.1");
}

TEST(DeviceSettings, OverridesReplaceUsableGroupsOnly) {
  // Three groups: one complete, one with good addresses but an unusable port, and one that names
  // just one of its two values.
  const Value overrides = {
      {"PrivateCloud", {{"CompanyId", "corp"}, {"CompanyPwd", "secret"}}},
      {"Service", {{"Addresses", {"127.0.0.7", "127.0.0.8"}}, {"Port", 0}}},
      {"DeviceId", {{"Service", "svc"}}},
  };
  const QVDeviceSettings settings = QVDeviceSettings::overriddenBy(overrides);
  const QVDeviceSettings defaults = QVDeviceSettings::defaults();
  EXPECT_EQ(settings.companyId, "corp");
  EXPECT_EQ(settings.companyPwd, "secret");
  EXPECT_EQ(settings.serviceAddresses, defaults.serviceAddresses) << "port 0 spoils the whole group";
  EXPECT_EQ(settings.servicePort, 8090);
  EXPECT_EQ(settings.deviceIdService, "svc");
  // The value left out of the DeviceId group keeps its default, although the other one was
  // replaced.
  EXPECT_EQ(settings.deviceIdAccount, "UUID_QVDEVICE");
}

TEST(DeviceSettings, TheMeetingPasswordKeyIsThirtyTwoUpperCaseHexDigits) {
  // Sixteen digits written twice, which gives the 32 the rule asks for.
  const std::string key = "0123456789ABCDEF0123456789ABCDEF";
  EXPECT_EQ(QVDeviceSettings::overriddenBy(Value{{"Meeting", {{"PasswordKey", key}}}}).meetingPasswordKey, key);
  // Right length but lower case, right case but 16 digits, and empty: each falls back to the
  // default key.
  for (const char* unusable : {"0123456789abcdef0123456789abcdef", "0123456789ABCDEF", ""}) {
    EXPECT_EQ(QVDeviceSettings::overriddenBy(Value{{"Meeting", {{"PasswordKey", unusable}}}}).meetingPasswordKey,
              QVDeviceSettings::defaults().meetingPasswordKey)
        << unusable;
  }
  EXPECT_EQ(QVDeviceSettings::defaults().meetingPasswordKey.size(), 32u);
}

}  // namespace
