// The meeting and interphone requests over the loopback service: the record each request
// function sends, its refusals, the JSON of the meeting answers, and the meeting password, which
// leaves the client enciphered under the meeting-password key and never reaches the trace.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "servicecore/source/KRTClient.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/QVprotobuf/meeting/ControlInterphoneMic.pb.h"
#include "servicecore/source/QVprotobuf/meeting/ControlInterphoneMicResp.pb.h"
#include "servicecore/source/QVprotobuf/meeting/CreateInterphone.pb.h"
#include "servicecore/source/QVprotobuf/meeting/CreateInterphoneResp.pb.h"
#include "servicecore/source/QVprotobuf/meeting/CreateMultimediaMeeting.pb.h"
#include "servicecore/source/QVprotobuf/meeting/CreateMultimediaMeetingResp.pb.h"
#include "servicecore/source/QVprotobuf/meeting/DeleteMultimediaMeetingMember.pb.h"
#include "servicecore/source/QVprotobuf/meeting/DismissMultimediaMeeting.pb.h"
#include "servicecore/source/QVprotobuf/meeting/GetInterphoneMembers.pb.h"
#include "servicecore/source/QVprotobuf/meeting/GetInterphoneMembersResp.pb.h"
#include "servicecore/source/QVprotobuf/meeting/GetMeetingList.pb.h"
#include "servicecore/source/QVprotobuf/meeting/GetMeetingListResp.pb.h"
#include "servicecore/source/QVprotobuf/meeting/GetMeetingMembers.pb.h"
#include "servicecore/source/QVprotobuf/meeting/GetMeetingMembersResp.pb.h"
#include "servicecore/source/QVprotobuf/meeting/InviteJoinChatRoom.pb.h"
#include "servicecore/source/QVprotobuf/meeting/PublishVideo.pb.h"
#include "servicecore/source/servicecore_base64.h"
#include "servicecore/source/servicecore_globals.h"
#include "tests/servicecore/source/loopback_session_fixture.h"

namespace {

using namespace KRTClient;

constexpr int kCreateMeetingSlot = 61;
constexpr int kMeetingMembersSlot = 62;
constexpr int kMeetingListSlot = 64;
constexpr int kCreateInterphoneSlot = 67;
constexpr int kInterphoneMicSlot = 68;

class MeetingRequestTest : public LoopbackSessionTest {};

TEST_F(MeetingRequestTest, EachRequestSendsItsTypeAndRecord) {
  static const char* const kMembers[] = {"bob", "carol"};
  const std::vector<SentCase> cases = {
      {"createMultimediaMeeting with both options off",
       [](uint32_t* n) { return createMultimediaMeeting(n, 1, "m", "", nullptr, 0, 0, false, false); },
       47,
       [](const std::string& p) {
         const auto r = sentRecord<CreateMultimediaMeetingInner>(p);
         EXPECT_EQ(r.meetingname(), "m");
         EXPECT_FALSE(r.has_meetingpwd() || r.has_keywords());
         EXPECT_TRUE(r.has_voicemod() && r.has_square()) << "sent even when 0";
         EXPECT_EQ(r.autoclose(), 2u);
         EXPECT_EQ(r.autodelete(), 1u);
       }},
      {"createMultimediaMeeting with both options on",
       [](uint32_t* n) { return createMultimediaMeeting(n, 2, "m", "cHc=", "k", 1, 1, true, true); },
       47,
       [](const std::string& p) {
         const auto r = sentRecord<CreateMultimediaMeetingInner>(p);
         EXPECT_EQ(r.meetingtype(), 2u);
         EXPECT_EQ(r.meetingpwd(), "cHc=");
         EXPECT_EQ(r.autoclose(), 1u);
         EXPECT_EQ(r.autodelete(), 2u);
       }},
      {"queryMeetingMembers of a voice meeting",
       [](uint32_t* n) { return queryMeetingMembers(n, 1, "m1"); }, 51,
       [](const std::string& p) {
         const auto r = sentRecord<GetMeetingMembersInner>(p);
         EXPECT_EQ(r.meetingtype(), 1u);
         EXPECT_EQ(r.meetingnumber(), "m1");
       }},
      {"queryMeetingMembers of an interphone",
       [](uint32_t* n) { return queryMeetingMembers(n, 3, "i1"); }, 55,
       [](const std::string& p) {
         EXPECT_EQ(sentRecord<GetInterphoneMembersInner>(p).interphoneid(), "i1");
       }},
      {"dismissMultimediaMeeting", [](uint32_t* n) { return dismissMultimediaMeeting(n, 2, "m1"); }, 49,
       [](const std::string& p) {
         EXPECT_EQ(sentRecord<DismissMultimediaMeetingInner>(p).meetingnumber(), "m1");
       }},
      {"queryMultimediaMeetings without keywords",
       [](uint32_t* n) { return queryMultimediaMeetings(n, 1, nullptr); }, 50,
       [](const std::string& p) {
         const auto r = sentRecord<GetMeetingListInner>(p);
         EXPECT_EQ(r.meetingtype(), 1u);
         EXPECT_FALSE(r.has_keywords());
       }},
      {"inviteJoinMultimediaMeeting",
       [](uint32_t* n) {
         return inviteJoinMultimediaMeeting(
             n, "m1",
             R"({"members":[{"useracc":"bob","isvoip":0},{"isvoip":0},{"useracc":"13800000000","isvoip":"0"},)"
             R"({"useracc":"carol","isvoip":1},{"useracc":"dave","isvoip":"1"},{"useracc":"erin"}]})",
             true, false, "");
       },
       52,
       [](const std::string& p) {
         const auto r = sentRecord<InviteJoinChatRoomInner>(p);
         EXPECT_EQ(r.meetingtype(), 1u);
         EXPECT_EQ(r.firstinviteflag(), 2u);
         EXPECT_EQ(r.secondinviteflag(), 1u);
         EXPECT_FALSE(r.has_userdata());
         ASSERT_EQ(r.members_size(), 5) << "the element without an account is skipped";
         const std::vector<std::pair<std::string, uint32_t>> expected = {
             {"bob", 1}, {"13800000000", 1}, {"carol", 2}, {"dave", 2}, {"erin", 2}};
         for (int i = 0; i < r.members_size(); ++i) {
           EXPECT_EQ(r.members(i).useracc(), expected[i].first);
           EXPECT_EQ(r.members(i).isvoip(), expected[i].second) << r.members(i).useracc();
         }
       }},
      {"deleteMemberMultimediaMeeting", [](uint32_t* n) { return deleteMemberMultimediaMeeting(n, 1, "m1", "bob", true); },
       48,
       [](const std::string& p) {
         const auto r = sentRecord<DeleteMultimediaMeetingMemberInner>(p);
         EXPECT_EQ(r.member(), "bob");
         EXPECT_EQ(r.isvoip(), 2u);
       }},
      {"createInterphoneMeeting", [](uint32_t* n) { return createInterphoneMeeting(n, kMembers, 2); }, 53,
       [](const std::string& p) {
         const auto r = sentRecord<CreateInterphoneInner>(p);
         ASSERT_EQ(r.members_size(), 2);
         EXPECT_EQ(r.members(1), "carol");
       }},
      {"controlInterphoneMic releasing", [](uint32_t* n) { return controlInterphoneMic(n, false, "i1"); }, 54,
       [](const std::string& p) {
         const auto r = sentRecord<ControlInterphoneMicInner>(p);
         EXPECT_EQ(r.interphoneid(), "i1");
         EXPECT_EQ(r.micaction(), 2u);
       }},
      {"controlInterphoneMic taking", [](uint32_t* n) { return controlInterphoneMic(n, true, "i1"); }, 54,
       [](const std::string& p) { EXPECT_EQ(sentRecord<ControlInterphoneMicInner>(p).micaction(), 1u); }},
      {"publishVideo", [](uint32_t* n) { return publishVideo(n, "m1"); }, 57,
       [](const std::string& p) { EXPECT_EQ(sentRecord<PublishVideoInner>(p).meetingnumber(), "m1"); }},
      {"unpublishVideo", [](uint32_t* n) { return unpublishVideo(n, "m1"); }, 58,
       [](const std::string& p) { EXPECT_EQ(sentRecord<PublishVideoInner>(p).meetingnumber(), "m1"); }},
  };
  loggedIn();
  expectSent(cases);
}

TEST_F(MeetingRequestTest, RefusalsComeBackAsResultsAndSendNothing) {
  static const char* const kMembers[] = {"bob"};
  const std::vector<RefusedCase> cases = {
      {"createMultimediaMeeting without a name",
       [](uint32_t* n) { return createMultimediaMeeting(n, 1, "", "", "", 1, 1, true, true); }},
      {"queryMeetingMembers", [](uint32_t* n) { return queryMeetingMembers(n, 1, ""); }},
      {"queryMeetingMembers of an interphone", [](uint32_t* n) { return queryMeetingMembers(n, 3, nullptr); }},
      {"dismissMultimediaMeeting", [](uint32_t* n) { return dismissMultimediaMeeting(n, 1, nullptr); }},
      {"inviteJoinMultimediaMeeting without members",
       [](uint32_t* n) { return inviteJoinMultimediaMeeting(n, "m1", nullptr, true, true, ""); }},
      {"inviteJoinMultimediaMeeting with members that are not JSON",
       [](uint32_t* n) { return inviteJoinMultimediaMeeting(n, "m1", "{members:", true, true, ""); }},
      {"inviteJoinMultimediaMeeting without a meeting",
       [](uint32_t* n) { return inviteJoinMultimediaMeeting(n, "", R"({"members":[{"useracc":"b"}]})", true, true, ""); }},
      {"deleteMemberMultimediaMeeting", [](uint32_t* n) { return deleteMemberMultimediaMeeting(n, 1, "m1", "", true); }},
      {"createInterphoneMeeting without members", [](uint32_t* n) { return createInterphoneMeeting(n, nullptr, 1); }},
      {"createInterphoneMeeting with count 0", [](uint32_t* n) { return createInterphoneMeeting(n, kMembers, 0); }},
      {"controlInterphoneMic", [](uint32_t* n) { return controlInterphoneMic(n, true, ""); }},
      {"publishVideo", [](uint32_t* n) { return publishVideo(n, nullptr); }},
      {"unpublishVideo", [](uint32_t* n) { return unpublishVideo(n, ""); }},
  };
  expectRefused(cases);
}

TEST_F(MeetingRequestTest, EachAnswerReachesItsSlotWithItsText) {
  auto created = std::make_shared<CreateMultimediaMeetingRespInner>();
  created->set_meetingid("m-77");
  auto rooms = std::make_shared<GetMeetingListRespInner>();
  auto* room = rooms->add_meetings();
  room->set_meetingid("m-77");
  room->set_creator("alice");
  room->set_joined(2);
  auto members = std::make_shared<GetMeetingMembersRespInner>();
  auto* bob = members->add_members();
  bob->set_member("bob");
  bob->set_videostate(1);
  bob->set_extratext5("not read");
  members->set_voipprefix("v-");
  auto talkers = std::make_shared<GetInterphoneMembersRespInner>();
  auto* carol = talkers->add_members();
  carol->set_member("carol");
  carol->set_type(1);
  carol->set_online(1);
  carol->set_mic(0);
  talkers->set_voipprefix("v-");
  auto interphone = std::make_shared<CreateInterphoneRespInner>();
  interphone->set_interphoneid("i-5");
  auto mic = std::make_shared<ControlInterphoneMicRespInner>();
  mic->set_controller("carol");
  const std::vector<AnswerCase> cases = {
      {"a new meeting", 47, created,
       [](uint32_t* n) { return createMultimediaMeeting(n, 1, "m", "", "", 1, 1, true, true); },
       kCreateMeetingSlot, "m-77"},
      {"the meetings", 50, rooms, [](uint32_t* n) { return queryMultimediaMeetings(n, 1, ""); },
       kMeetingListSlot, R"({"meetings":[{"meetingid":"m-77","creator":"alice","joined":2}]})"},
      {"no meetings", 50, std::make_shared<GetMeetingListRespInner>(),
       [](uint32_t* n) { return queryMultimediaMeetings(n, 1, ""); }, kMeetingListSlot, ""},
      {"a meeting's members", 51, members, [](uint32_t* n) { return queryMeetingMembers(n, 1, "m-77"); },
       kMeetingMembersSlot, R"({"voipprefix":"v-","members":[{"member":"bob","videostate":1}]})"},
      {"an interphone's members", 55, talkers, [](uint32_t* n) { return queryMeetingMembers(n, 3, "i-5"); },
       kMeetingMembersSlot,
       R"({"voipprefix":"v-","members":[{"member":"carol","mic":0,"online":1,"type":1}]})"},
      {"a new interphone", 53, interphone,
       [](uint32_t* n) {
         static const char* const kMembers[] = {"carol"};
         return createInterphoneMeeting(n, kMembers, 1);
       },
       kCreateInterphoneSlot, "i-5"},
      {"the microphone's holder", 54, mic, [](uint32_t* n) { return controlInterphoneMic(n, true, "i-5"); },
       kInterphoneMicSlot, "carol"},
  };
  loggedIn();
  expectAnswers(cases);
}

TEST_F(MeetingRequestTest, AMeetingPasswordTravelsEncipheredUnderItsKeyAndStaysOutOfTheTrace) {
  const std::string password = "open-sesame";
  const std::string key = qvcore_meeting_password_key();
  EXPECT_EQ(key, kDefaultMeetingPasswordKey);
  std::vector<char> enciphered(password.size() + 9);
  const int length = encryptData(enciphered.data(), static_cast<int32_t>(enciphered.size()),
                                 password.c_str(), key.c_str());
  ASSERT_GT(length, 0);
  std::vector<char> encoded(static_cast<std::size_t>(base64_encode_len(length)));
  base64_encode(encoded.data(), reinterpret_cast<const unsigned char*>(enciphered.data()), length);

  KRTClient::setTraceFlag(true, nullptr, 0, nullptr, nullptr, 0, 0);
  loggedIn();
  auto created = std::make_shared<CreateMultimediaMeetingRespInner>();
  created->set_meetingid("m-78");
  service_->answer(47, 200, created);
  uint32_t clientNo = 0;
  ASSERT_EQ(createMultimediaMeeting(&clientNo, 1, "m", encoded.data(), "", 1, 1, true, true), 0);
  EXPECT_EQ(answerText(kCreateMeetingSlot, clientNo, 200), "m-78");
  CreateMultimediaMeetingInner sent;
  ASSERT_TRUE(arrived(47, clientNo, &sent));
  EXPECT_EQ(sent.meetingpwd(), encoded.data());
  EXPECT_EQ(sent.meetingpwd().find(password), std::string::npos);

  // Another deployment's key gives another text; null puts the default back.
  qvcore_set_meeting_password_key("00112233445566778899AABBCCDDEEFF");
  std::vector<char> other(password.size() + 9);
  ASSERT_EQ(encryptData(other.data(), static_cast<int32_t>(other.size()), password.c_str(),
                        qvcore_meeting_password_key().c_str()),
            length);
  EXPECT_NE(std::string(other.data(), static_cast<std::size_t>(length)),
            std::string(enciphered.data(), static_cast<std::size_t>(length)));
  qvcore_set_meeting_password_key(nullptr);
  EXPECT_EQ(qvcore_meeting_password_key(), kDefaultMeetingPasswordKey);

  std::size_t lines = 0;
  for (const std::string& call : callsStartingWith("1(")) {
    ++lines;
    EXPECT_EQ(call.find(password), std::string::npos) << call;
    EXPECT_EQ(call.find(encoded.data()), std::string::npos) << "not even enciphered: " << call;
  }
  EXPECT_GT(lines, 10u) << "the road was traced";
}

}  // namespace
