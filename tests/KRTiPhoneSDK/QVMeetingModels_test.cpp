/*
 * Checks how service answers, meeting notices and caller strings become the program's meeting
 * objects. Literal JSON-like values or key=value texts go into the free conversion functions, and
 * the returned accounts, rooms, members and notices are compared field by field. One rule runs
 * through most of the tests: an app prefix in front of an account is removed before the account is
 * stored. The cases share no state, and where the conversion depends on a type number, the same
 * input is converted under several types to show what that number changes.
 */
#include <gtest/gtest.h>

#include "KRTiPhoneSDK/QVCallerData.h"
#include "KRTiPhoneSDK/QVMeetingModels.h"
#include "platform/foundation/json.h"
#include "platform/testing/harness.h"

namespace {

using foundation::Value;

// The dollar sign counts as a prefix end only at index 6 or 8 and only when something follows it,
// so "abcdef$" stays whole and "ab$cdefghijk", with the sign at index 2, is untouched. A stripped
// account is VoIP; without a prefix, the 14 and 16 digit numbers are and the 15 digit one is not.
TEST(MeetingAccounts, ThePrefixIsStrippedOnlyAtItsPlaces) {
  const struct {
    const char* text;
    const char* account;
    bool isVoIP;
  } cases[] = {
      {"abcdef$bob", "bob", true},        {"abcdef$", "abcdef$", false},
      {"abcdefgh$carol", "carol", true},  {"abcdefgh$", "abcdefgh$", false},
      {"ab$cdefghijk", "ab$cdefghijk", false}, {"8001234567890123", "8001234567890123", true},
      {"80012345678901", "80012345678901", true}, {"800123456789012", "800123456789012", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto account = qvVoIPAccountFromText(c.text);
    EXPECT_EQ(account->account(), c.account);
    EXPECT_EQ(account->isVoIP(), c.isVoIP);
  }
  EXPECT_EQ(qvStripAppPrefix("abcdef$8001"), "8001");
  EXPECT_EQ(qvStripAppPrefix("abcd$efgh"), "abcd$efgh");
}

TEST(MeetingRooms, RoomsAreFilledAndLongIdsRemembered) {
  testkit::Harness h;
  // One character over the 30 that roomNo keeps, while id30 just fits; the pair pins both sides of
  // the cut.
  const std::string id31(31, 'r');
  const std::string id30(30, 's');
  // The number fields come as text ("7") and as integers (3), and both must be read.
  const Value answer = {{"meetings",
                         {{{"meetingid", id31}, {"name", "Tea"}, {"creator", "abcdef$bob"}, {"square", "7"},
                           {"keywords", "k"}, {"joined", 3}, {"validate", 2}},
                          {{"meetingid", id30}, {"validate", 1}}}}};
  QVLongMeetingIds longIds;
  const auto rooms = qvMeetingRooms(answer, kQVMeetingVideo, longIds);
  ASSERT_EQ(rooms.size(), 2u);
  EXPECT_EQ(rooms[0]->meetingType, kQVMeetingVideo);
  EXPECT_EQ(rooms[0]->roomNo, id31.substr(0, 30));
  EXPECT_EQ(rooms[0]->creator, "bob");
  EXPECT_EQ(rooms[0]->square, 7);
  EXPECT_EQ(rooms[0]->joinNum, 3);
  // validate is not a plain flag: 2 means true and 1 means false.
  EXPECT_TRUE(rooms[0]->isValidate);
  EXPECT_EQ(rooms[1]->roomNo, id30);
  EXPECT_FALSE(rooms[1]->isValidate);
  // Only the shortened id is remembered, with its full text in second; an id that fits adds no
  // entry.
  ASSERT_EQ(longIds.size(), 1u);
  EXPECT_EQ(longIds[0].second, id31);
  EXPECT_TRUE(qvMeetingRooms(answer, kQVMeetingInterphone, longIds).empty());
}

TEST(MeetingMembers, EachMeetingTypeGivesItsMemberKind) {
  testkit::Harness h;
  const Value answer = {{"members",
                         {{{"member", "abcdef$ann"}, {"type", 1}, {"online", 2}, {"mic", 1}, {"videostate", 3},
                           {"videosource", "cam"}}}}};
  // The list holds base pointers, so the cast below proves which member kind the meeting type
  // chose.
  const auto interphone = qvMeetingMembers(answer, kQVMeetingInterphone);
  ASSERT_EQ(interphone.size(), 1u);
  const auto* member = dynamic_cast<QVInterphoneMeetingMember*>(interphone[0].get());
  ASSERT_TRUE(member);
  EXPECT_EQ(member->number, "ann");
  EXPECT_TRUE(member->isOnline);
  EXPECT_FALSE(member->isMic) << "only 2 holds the microphone";

  const auto video = qvMeetingMembers(answer, kQVMeetingVideo);
  const auto* videoMember = dynamic_cast<QVMultiVideoMeetingMember*>(video.at(0).get());
  ASSERT_TRUE(videoMember);
  EXPECT_EQ(videoMember->voipAccount->account(), "ann");
  EXPECT_EQ(videoMember->videoState, 3);
  EXPECT_EQ(videoMember->videoSource, "cam");
  EXPECT_TRUE(dynamic_cast<QVMultiVoiceMeetingMember*>(qvMeetingMembers(answer, kQVMeetingVoice).at(0).get()));
  EXPECT_TRUE(qvMeetingMembers(answer, 7).empty());
}

TEST(MeetingNotices, EveryTypeFillsItsFields) {
  testkit::Harness h;
  // Carries the fields of all three notice kinds at once, so the type number alone decides which
  // object is filled and which fields are read.
  const Value notice = {{"who", "abcdef$ann,bob"}, {"chatroomid", "c1"}, {"roomid", "r1"},
                        {"interphoneid", "i1"}, {"from", "abcdef$eve"}, {"videostate", 2},
                        {"videosource", "s"}, {"datecreated", "d"}};
  const auto joined = qvMeetingNotice(301, notice).voice;
  ASSERT_TRUE(joined);
  ASSERT_EQ(joined->joinArr.size(), 2u);
  EXPECT_EQ(joined->joinArr[0]->account(), "ann");
  EXPECT_EQ(joined->joinArr[1]->account(), "bob");
  EXPECT_TRUE(joined->exitArr.empty());
  EXPECT_EQ(joined->roomNo, "c1");
  EXPECT_EQ(qvMeetingNotice(302, notice).voice->exitArr.size(), 2u);
  // A type that names one person takes the text whole: only the prefix goes, and the comma stays
  // in "ann,bob".
  EXPECT_EQ(qvMeetingNotice(304, notice).voice->who->account(), "ann,bob") << "who is one account";
  EXPECT_EQ(qvMeetingNotice(306, notice).voice->refuseArr.size(), 2u);
  const auto ended = qvMeetingNotice(303, notice).voice;
  EXPECT_TRUE(ended->joinArr.empty());
  EXPECT_FALSE(ended->who);

  const auto interphone = qvMeetingNotice(202, notice).interphone;
  ASSERT_TRUE(interphone);
  // Interphone notices keep plain strings where voice and video notices keep account objects.
  EXPECT_EQ(interphone->joinArr, (std::vector<std::string>{"ann", "bob"}));
  EXPECT_EQ(interphone->fromVoip, "eve");
  EXPECT_EQ(interphone->interphoneId, "i1");
  EXPECT_EQ(qvMeetingNotice(203, notice).interphone->exitArr.size(), 2u);
  EXPECT_EQ(qvMeetingNotice(205, notice).interphone->voip, "ann,bob");

  const auto video = qvMeetingNotice(609, notice).video;
  ASSERT_TRUE(video);
  EXPECT_EQ(video->refuseArr.size(), 2u);
  EXPECT_EQ(video->roomNo, "r1");
  EXPECT_EQ(video->videoState, 2);
  EXPECT_EQ(qvMeetingNotice(607, notice).video->who->account(), "ann,bob");

  // An empty text still splits into one empty piece, whereas a missing key, checked below, gives
  // no entries.
  const auto empty = qvMeetingNotice(601, Value{{"who", ""}}).video;
  ASSERT_EQ(empty->joinArr.size(), 1u) << "an empty who is one empty account";
  EXPECT_EQ(empty->joinArr[0]->account(), "");
  EXPECT_TRUE(qvMeetingNotice(601, Value::object()).video->joinArr.empty());

  // Numbers just outside the handled types must leave all three pointers null.
  for (const uint32_t ignored : {200u, 207u, 300u, 307u, 600u, 610u}) {
    const QVMeetingNotice none = qvMeetingNotice(ignored, notice);
    EXPECT_FALSE(none.interphone || none.voice || none.video) << ignored;
  }
}

TEST(CallerData, TheFirstKeyAnItemContainsCountsAndItsFirstItemWins) {
  // The first item contains both keys and counts as a phone, giving "5" and no name; tel=7 then
  // comes too late, and the name is taken from the later nickname=Ann.
  const auto data = QVCallerData::parse("nickname=xtel=5;tel=7;nickname=Ann;confid=m;dpname=D;conftype=2");
  EXPECT_EQ(data.phone, "5") << "tel= is looked for first";
  EXPECT_EQ(data.name, "Ann");
  EXPECT_EQ(data.confId, "m");
  EXPECT_TRUE(data.isMeetingCall);
  EXPECT_EQ(data.confType, "2");
  EXPECT_EQ(data.displayName, "D");
  const auto empty = QVCallerData::parse("");
  EXPECT_EQ(empty.phone, "");
  EXPECT_FALSE(empty.isMeetingCall);
  // An absent confType stays unset, unlike phone, which becomes an empty text.
  EXPECT_FALSE(empty.confType);
}

TEST(CallerData, ValuesCannotAddItems) {
  // Semicolons and equals signs are removed from the values, so "a=b;tel=9" becomes "abtel9" and
  // cannot be read back as a second phone.
  EXPECT_EQ(qvInviteUserData("1;3", "a=b;tel=9"), "tel=13;nickname=abtel9;");
  const auto read = QVCallerData::parse(qvInviteUserData("138", "x;tel=666"));
  EXPECT_EQ(read.phone, "138");
  // The password keeps its equals signs, and this text ends without a semicolon.
  EXPECT_EQ(qvMeetingJoinUserData("a;b", "abc=="), "tel=;nickname=ab;confpwd=abc==");
}

}  // namespace
