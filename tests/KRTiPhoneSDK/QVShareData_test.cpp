/*
 * Exercises the shared registry that files callback records under client numbers and call ids and
 * keeps one message version per login key, together with its Base64, cipher, screen and
 * display-name helpers. A version has a live value and a saved one: advanceVersion moves the live
 * value, versionMark captures it, and saveDeliveredVersion lets the mark reach the user defaults a
 * little later. The tests call reloadForTest before a read when the written value matters rather
 * than the one in memory. The registry is a single instance, so a test chooses its login key
 * before it touches versions.
 */
#include "KRTiPhoneSDK/QVShareData.h"

#include <gtest/gtest.h>

#include "platform/base/dispatch.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "tests/KRTiPhoneSDK/device_fixture.h"

namespace {

using Registry = DeviceTest;

TEST_F(Registry, ANumberFindsTheRecordOfTheSameInteger) {
  auto registry = QVShareData::sharedInstance();
  auto record = std::make_shared<QVCallBackBlock>();
  registry->setCallback(record, 7);
  EXPECT_EQ(registry->getCallbackOfClientNo(7), record);
  // std::any keeps the exact integer type, so a lookup that cast to just one of these four would
  // miss the record for the other three.
  for (const std::any& number : {std::any(uint32_t{7}), std::any(int32_t{7}), std::any(int64_t{7}),
                                 std::any(uint64_t{7})}) {
    EXPECT_EQ(registry->getCallbackOfNSClientNo(number), record);
  }
  // 7 + 2^32 has 7 in its low 32 bits; narrowed without a range check, it would find the record of
  // client 7.
  EXPECT_EQ(registry->getCallbackOfNSClientNo(int64_t{7} + (int64_t{1} << 32)), nullptr);
  EXPECT_EQ(registry->getCallbackOfNSClientNo(int32_t{-1}), nullptr);
  // Digits in a string are not parsed, and an empty any holds nothing to cast. Both give null
  // instead of letting a failed cast throw.
  EXPECT_EQ(registry->getCallbackOfNSClientNo(std::string("7")), nullptr);
  EXPECT_EQ(registry->getCallbackOfNSClientNo(std::any()), nullptr);

  registry->removeCallBackForNSClientNo(int64_t{7});
  EXPECT_EQ(registry->getCallbackOfClientNo(7), nullptr);
}

TEST_F(Registry, CallRecordsIgnoreAnEmptyIdOnRemoval) {
  auto registry = QVShareData::sharedInstance();
  auto call = std::make_shared<QVCallBackBlock>();
  auto unnamed = std::make_shared<QVCallBackBlock>();
  registry->setVoIPCallBack(call, "call-1");
  // Filing under the empty id works, and this record makes the ignored removal visible: it is
  // still there afterwards.
  registry->setVoIPCallBack(unnamed, "");
  registry->removeVoIPCallBackForCallId("");
  EXPECT_EQ(registry->getVoIPCallBackOfCallId(""), unnamed);
  registry->removeVoIPCallBackForCallId("call-1");
  EXPECT_EQ(registry->getVoIPCallBackOfCallId("call-1"), nullptr);
}

TEST_F(Registry, TheMessageVersionIsKeptPerLoginKeyAndSaved) {
  auto registry = QVShareData::sharedInstance();
  EXPECT_EQ(registry->curMsgVerKey(), "currentVersion");
  EXPECT_EQ(registry->version(), 0u);
  registry->setCurMsgVerOfUserName("appkey#alice");
  // This is 2^64 - 1, the largest uint64_t; a detour through a signed integer or a double would
  // not bring it back intact.
  registry->setVersion(18446744073709551615u);
  foundation::UserDefaults::standard().reloadForTest();
  EXPECT_EQ(foundation::UserDefaults::standard().unsignedFor("appkey#alice_curversion"), 18446744073709551615u);
  EXPECT_EQ(registry->version(), 18446744073709551615u);

  registry->clearUserDefault();
  foundation::UserDefaults::standard().reloadForTest();
  EXPECT_EQ(registry->version(), 0u);
}

TEST_F(Registry, ADeliveredVersionIsSavedBehindTheLoopAndAMarkOlderThanASetIsDropped) {
  auto registry = QVShareData::sharedInstance();
  auto& defaults = foundation::UserDefaults::standard();
  registry->setCurMsgVerOfUserName("appkey#alice");
  registry->setVersion(5);
  registry->advanceVersion(7);
  EXPECT_EQ(registry->version(), 7u);
  EXPECT_EQ(defaults.unsignedFor("appkey#alice_curversion"), 5u) << "not yet handed to the app";

  // The mark stands at 7. If it were saved after the set to 3, it would put the old count's 7 over
  // the new one.
  const auto stale = registry->versionMark();
  registry->setVersion(3);  // the server counts from the start again
  registry->saveDeliveredVersion(stale);
  EXPECT_EQ(registry->version(), 3u);
  EXPECT_EQ(defaults.unsignedFor("appkey#alice_curversion"), 3u);

  // Saved versions share a write, a moment after the first of them.
  registry->advanceVersion(4);
  registry->saveDeliveredVersion(registry->versionMark());
  dispatch::drainManual();
  defaults.reloadForTest();
  EXPECT_EQ(defaults.unsignedFor("appkey#alice_curversion"), 3u) << "not written at once";
  // The write asked for at 4 is still waiting, so it takes 5 along: the file goes from 3 straight
  // to 5.
  registry->advanceVersion(5);
  registry->saveDeliveredVersion(registry->versionMark());
  h().advance(QVShareData::kDeliveredVersionWriteSeconds);
  dispatch::drainManual();
  defaults.reloadForTest();
  EXPECT_EQ(defaults.unsignedFor("appkey#alice_curversion"), 5u) << "written to the file";
  // A flush does not wait.
  registry->advanceVersion(6);
  registry->saveDeliveredVersion(registry->versionMark());
  registry->flushDeliveredVersion();
  defaults.reloadForTest();
  EXPECT_EQ(defaults.unsignedFor("appkey#alice_curversion"), 6u);

  // Another identity starts from its own saved version, not from the live one of the last; the
  // last, back before its save, resumes where its delivery stood, and its save still comes.
  registry->advanceVersion(9);
  // Alice is at 9 live but 6 saved. The mark has to carry her identity as well as the number,
  // because it is saved below while bob is current.
  const auto alices = registry->versionMark();
  registry->setCurMsgVerOfUserName("appkey#bob");
  EXPECT_EQ(registry->version(), 0u);
  registry->setCurMsgVerOfUserName("appkey#alice");
  // Falling back to the saved 6 here would bring versions 7 to 9 a second time.
  EXPECT_EQ(registry->version(), 9u);
  registry->setCurMsgVerOfUserName("appkey#bob");
  registry->saveDeliveredVersion(alices);
  EXPECT_EQ(registry->version(), 0u);
  EXPECT_EQ(defaults.unsignedFor("appkey#alice_curversion"), 9u);
  registry->setCurMsgVerOfUserName("appkey#alice");
  EXPECT_EQ(registry->version(), 9u);
}

// While held, versions set or delivered move in memory only; released, the last of them is saved;
// dropped, the version goes back to the saved one. Saves run as before afterwards.
TEST_F(Registry, HeldVersionSavesWaitForTheirReleaseOrGo) {
  auto registry = QVShareData::sharedInstance();
  auto& defaults = foundation::UserDefaults::standard();
  const auto saved = [&defaults] {
    defaults.reloadForTest();
    return defaults.unsignedFor("appkey#alice_curversion");
  };
  registry->setCurMsgVerOfUserName("appkey#alice");
  registry->setVersion(5000);
  for (const bool release : {true, false}) {
    SCOPED_TRACE(release ? "released" : "dropped");
    registry->holdVersionSaves();
    // setVersion normally saves at once, so the hold has to cover it as well as the delivered
    // versions.
    registry->setVersion(98);
    registry->advanceVersion(99);
    registry->saveDeliveredVersion(registry->versionMark());
    // A flush and a synchronize are the two ways a waiting version could slip into the file; the
    // hold must withstand both.
    registry->flushDeliveredVersion();
    defaults.synchronize();
    EXPECT_EQ(registry->version(), 99u);
    EXPECT_EQ(saved(), 5000u);
    if (release) {
      registry->releaseVersionSaves();
      EXPECT_EQ(saved(), 99u);
      // The released round leaves 99 saved, and the dropped round needs 5000 to go back to.
      registry->setVersion(5000);
    } else {
      registry->dropHeldVersionSaves();
      EXPECT_EQ(registry->version(), 5000u);
    }
  }
  registry->setVersion(7);
  EXPECT_EQ(saved(), 7u);
}

TEST(ShareDataBase64, ReadsLenientlyUpToTheFirstFill) {
  // In "QUJDRA" the last group "RA" has 12 bits: 8 make "D" and 4 are left over. A lone "Q" has 6
  // bits, too few for a byte, so it gives nothing.
  const struct {
    const char* text;
    const char* bytes;
  } cases[] = {
      {"QUJD", "ABC"},
      {"QU JD", "ABC"},         // a blank inside reads as without it
      {"QUI=", "AB"},
      {"QQ==", "A"},
      {"QQ==QUJD", "A"},        // reading ends with the group of the first "="
      {"QUJDRA", "ABCD"},       // a short last group gives what it has
      {"Q", ""},
      {"*", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(QVShareData::tolv_Base64EncodedString(c.text), c.bytes);
  }
  EXPECT_EQ(QVShareData::tolvaneBase64("A"), "QQ==");
  // The explicit length keeps the zero byte, where a plain literal would end. The bits 000000
  // 001111 111100 read as "A", "P", "8", and one "=" fills the group.
  EXPECT_EQ(QVShareData::tolvaneBase64(std::string("\0\xff", 2)), "AP8=");
}

TEST_F(Registry, TheMeetingPasswordCipherNeedsTheCoreAndAText) {
  const std::string key = "0123456789abcdef0123456789abcdef";
  // This has to run before facade(), which brings up the core the cipher needs.
  EXPECT_EQ(QVShareData::tolv_encodedData("secret", key), "") << "no core yet";
  facade();
  EXPECT_EQ(QVShareData::tolv_encodedData("", key), "");
  EXPECT_EQ(QVShareData::tolv_encodedData("secret", "short"), "") << "the core refuses the key";
  const std::string encoded = QVShareData::tolv_encodedData("secret12345", key);
  const auto cipher = foundation::base64::decode(encoded);
  ASSERT_TRUE(cipher);
  // The 11 bytes of text come out as 16, so callers must expect the cipher to be longer than the
  // text.
  EXPECT_EQ(cipher->size(), 16u);
}

// One call switches both settings, and leaving the flow must undo both, or the idle timer would
// stay off after the call.
TEST_F(Registry, TheCallFlowHoldsTheScreenAndTheSensor) {
  QVShareData::enterVoipCallFlow(true);
  EXPECT_TRUE(ui::Device::current().isProximityMonitoringEnabled());
  EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
  QVShareData::enterVoipCallFlow(false);
  EXPECT_FALSE(ui::Device::current().isProximityMonitoringEnabled());
  EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
}

TEST_F(Registry, TheDisplayNameFallsBackToTheBundleName) {
  EXPECT_EQ(QVShareData::getBundleDisplayName(), "Velqo");
}

}  // namespace
